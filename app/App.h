#pragma once
#include "document/DocumentHost.h"
#include "platform/gui/Application.h"
#include "platform/gui/MenuTarget.h"
#include "platform/instance/DocumentLock.h"
#include "platform/pixels/Picture.h"
#include "shell/ApplicationPreferences.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

class MaskMenuBar;
class MaskWindow;
class PluginEntryTable;
class PluginHost;

namespace Gui {
class Timer;
}

// The single application object, reached everywhere through App::instance(). It answers the
// application events (opening, documents handed over by the platform, menu enabling,
// activation, escaped exceptions) and the six application menu commands, keeps the list of
// open documents and the desktop pictures offered as preview backgrounds, and carries the
// cached preferences with their getters and setters (ApplicationPreferences). It is the host
// of every document window it makes (DocumentHost).
class App : public Gui::Application, public ApplicationPreferences, public Gui::MenuTarget, public DocumentHost {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    // The running application object; null when none exists.
    static App* instance();

    // ---- Start-up ----------------------------------------------------------------------

    // Binds the plug-in entries (loading the StringArray plug-in from pluginFolder, or from
    // the program's own plug-in folder when it is empty), creates the file types and the menu
    // bar and installs the application's menu handlers. Throws PluginError when the plug-in
    // cannot be found, loaded or bound.
    void _Startup(std::filesystem::path pluginFolder);
    // The bound plug-in entries; null before _Startup.
    const PluginEntryTable* pluginEntries() const { return m_entries.get(); }
    // The menu bar of the application and every document window; null before _Startup.
    MaskMenuBar* menuBar() const;

    // ---- Application events ------------------------------------------------------------

    void Event_Open();
    // A file handed over to be opened: a document ("qlr") opens in its window, anything
    // else is read as a picture into a new untitled window.
    void Event_OpenDocument(const QString& path);
    void Event_NewDocument();
    void Event_EnableMenuItems();
    void Event_Activate();
    void Event_Deactivate();
    // True while the timer that runs during inactivity exists.
    bool dropTimerRunning() const { return m_dropTimer != nullptr; }
    // Shows the fatal error and quits with a non-zero exit status. Returns true.
    bool Event_UnhandledException(std::exception_ptr error);

    // ---- Menu commands (true: handled, the framework does nothing more) ---------------
    bool _AppleAboutQuillary_Action();
    // True cancels quitting.
    bool _FileQuit_Action();
    bool _FileCloseAll_Action();
    bool _FilePreferences_Action();
    bool _FileNew_Action();
    bool _FileOpen_Action();

    void enableMenuItems(Gui::MenuBar& bar) override;

    // ---- Open documents ----------------------------------------------------------------

    // Makes a document window for the document file at filePath (empty: a new untitled
    // window) and shows it. The window is not entered in the document list here.
    MaskWindow* newWindowAction(const QString& filePath = QString());
    // Opens a document file: brings its window to the front when it is open already,
    // otherwise reads it into a new window. A file that cannot be read or is no document
    // shows an error; nothing else changes. A document that another Quillary of the user
    // holds open is not opened here: that program is asked to bring its window to the front,
    // and when it does not answer, a message says so.
    void openQLRFile(const QString& filePath);
    // Where the marks of the documents open in this program are kept (DocumentLock), and the
    // name of this program's own socket there, through which other programs reach it (empty:
    // none). With no folder, which is how the application object starts, documents are not
    // marked. Marks held in the folder before are let go.
    void setDocumentLocks(InstanceSocket::Folder folder, std::string ownSocketName);
    // The window is about to write its document file under path (Save As): true when it may.
    // A document that another Quillary holds open is not written over; a message says so.
    bool claimDocumentPath(MaskWindow* window, const QString& path) override;
    // Enters the window under its current path (after it has written its file). A path that
    // names another open window keeps that window; any earlier path of this window (before
    // a Save As) no longer names it.
    void saveDocumentReference(MaskWindow* window) override;
    // The window is closing: no path names it any more.
    void closeDocument(MaskWindow* window) override;
    // The open window of the document at path (compared in canonical form, or as another name
    // of the file the window read or wrote last: a hard link, a path through a bind mount, the
    // name the file has been given on disk since), or null.
    MaskWindow* documentWindow(const QString& path) const;
    // The next untitled-window number: 1, 2, 3 ... for the whole run.
    std::int32_t getWindowNumber() override;

    // True while a document file is being read into its window.
    bool isLoading = false;
    bool isLoadingDocument() const override { return isLoading; }

    // True from the moment the application has decided to quit: document windows close
    // without asking about unsaved changes.
    // It may be read on any thread.
    bool isQuitting() const override { return m_quitting; }
    // Asks the application to quit with the exit status (0 for a normal quit): the windows
    // close without questions, then the event loop ends.
    void requestQuit(int exitStatus = 0);
    // The exit status of the last quit request.
    int exitStatus() const { return m_exitStatus; }
    // Whether closing the last document window quits the application (on by default).
    void setQuitWhenLastDocumentCloses(bool on) { m_quitWhenLastDocumentCloses = on; }
    // Asked when a quit with status 0 has closed the windows, just before the event loop would
    // end: true when files handed over by later starts are waiting to open, which the
    // application then stays for (the function has them opened). Without one the application
    // quits.
    void setStayForFiles(std::function<bool()> filesWaiting) { m_filesWaiting = std::move(filesWaiting); }
    // Quits (requestQuit) when no document window is left and closing the last one quits.
    void quitWhenNoDocumentLeft();

    // The preferences every document window reads.
    const ApplicationPreferences& preferences() const override { return *this; }

    // ---- Desktop pictures --------------------------------------------------------------

    // The picture files offered as preview backgrounds, in the order the scan met them.
    QStringList backgroundPictures;
    QStringList getBackgroundPictures() const override { return backgroundPictures; }
    // The background picture at index; null when the file cannot be read as a picture.
    // Throws std::out_of_range for an index outside backgroundPictures.
    PicturePtr loadPreviewPicture(std::int32_t index) const override;
    // Scans folder (and its subfolders) for pictures into list, emptying it first.
    void scanForPictures(const QString& folder, QStringList& list);
    // Fills list from the desktop pictures folder (under the wait cursor).
    void scanDesktopPictures(QStringList& list);

    // The About box; with autoClose it closes itself after its delay (the start-up splash).
    void showSplashScreen(bool autoClose);
    // How long the start-up splash stays (4000 ms); tests shorten it.
    void setSplashDelay(int ms) { m_splashDelayMs = ms; }
    // Where Event_Open loads the preferences from; null (the default) is the user's defaults
    // file. Tests hand in a store of their own.
    void setUserDefaults(std::shared_ptr<UserDefaults> store) { m_userDefaults = std::move(store); }
    // Whether Event_Open shows the splash (on by default).
    void setShowsSplash(bool on) { m_showsSplash = on; }

    // Number of windows in the framework's window list (of any class, visible or not).
    std::int32_t getOpenWindowCount() const;
    // True when some visible document window has unsaved changes.
    bool checkQuitStatus() const;

protected:
    bool event(QEvent* event) override;

private:
    void _ApplicationAddMenuHandlers();
    // The end of a quit, once the windows have closed.
    void finishQuit();

    enum class Hold { Held, Elsewhere };
    // Marks the document of key as open in this program, unless it is so already; Elsewhere
    // when another program holds it, whose own socket is then in *holder.
    Hold holdDocument(const QString& key, std::string* holder);
    // Lets go of the marks of documents that no window of this program shows or claims.
    void releaseUnusedLocks();
    // Remembers the file that key names now as the one the window read or wrote last.
    void rememberFile(const MaskWindow* window, const QString& key);

    std::unique_ptr<PluginHost> m_host;
    std::unique_ptr<PluginEntryTable> m_entries;
    QPointer<MaskMenuBar> m_menuBar;
    std::int32_t m_windowNumber = 0;
    std::int32_t m_fileCount = 0;
    std::unique_ptr<Gui::Timer> m_dropTimer;
    // Open documents by canonical file path; the windows are held weakly.
    QHash<QString, QPointer<MaskWindow>> m_documents;
    // The marks of the documents this program holds, by key; the key each window shows, and
    // the one each window is about to save under.
    InstanceSocket::Folder m_lockFolder;
    std::string m_ownSocketName;
    std::map<QString, std::unique_ptr<DocumentLock>> m_locks;
    QHash<const MaskWindow*, QString> m_windowKeys;
    QHash<const MaskWindow*, QString> m_claims;
    // The file each listed window read or wrote last, whatever its name is now.
    QHash<const MaskWindow*, DocumentLock::FileId> m_windowFiles;
    std::atomic<bool> m_quitting = false;
    int m_exitStatus = 0;
    bool m_quitWhenLastDocumentCloses = true;
    int m_splashDelayMs = 4000;
    bool m_showsSplash = true;
    std::shared_ptr<UserDefaults> m_userDefaults;
    std::function<bool()> m_filesWaiting;
};
