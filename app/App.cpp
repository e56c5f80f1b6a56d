#include "app/App.h"

#include "app/DesktopPictures.h"
#include "app/WindowMenuUtilities.h"
#include "document/MaskWindow.h"
#include "model/DocumentContent.h"
#include "model/PictureInput.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/PictureFile.h"
#include "platform/gui/SingleInstance.h"
#include "platform/gui/Timer.h"
#include "platform/gui/WaitCursor.h"
#include "platform/gui/WindowList.h"
#include "platform/instance/DocumentLock.h"
#include "platform/instance/HandOverMessage.h"
#include "platform/instance/InstanceSocket.h"
#include "platform/pluginhost/PluginEntryTable.h"
#include "platform/pluginhost/PluginHost.h"
#include "platform/storage/FileMessages.h"
#include "shell/AuxDialogs.h"
#include "shell/FileTypes.h"
#include "shell/MaskMenuBar.h"
#include "shell/Resources.h"
#include "windows/AboutWindow.h"
#include "windows/PreferencesWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// The key of a document path in the document list and of its mark: the canonical path when
// the file exists; for a file still to be written, its name in the canonical path of its
// folder, which is the key it has once it is there; otherwise the cleaned absolute path.
QString documentKey(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty() && !info.isSymLink())
        return QDir(folder).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Puts the loading flag down however the reading ends.
struct LoadingFlag {
    explicit LoadingFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~LoadingFlag() { m_flag = false; }
    LoadingFlag(const LoadingFlag&) = delete;
    LoadingFlag& operator=(const LoadingFlag&) = delete;
    bool& m_flag;
};

} // namespace

App::App(int& argc, char** argv) : Gui::Application(argc, argv)
{
    // Closing the last document window quits (see closeDocument); other windows, such as
    // the start-up splash, do not.
    setQuitOnLastWindowClosed(false);
    Gui::setUnhandledExceptionHandler([this](std::exception_ptr error) { return Event_UnhandledException(error); });
    connect(this, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        Gui::guard([&] {
            if (state == Qt::ApplicationActive)
                Event_Activate();
            else
                Event_Deactivate();
        });
    });
}

App::~App()
{
    Gui::setUnhandledExceptionHandler({});
    // Document windows and the bar's menus are widgets: they go before the application does.
    for (QWidget* window : topLevelWidgets())
        if (dynamic_cast<MaskWindow*>(window))
            delete window;
    MaskMenuBar::destroyInstance();
    m_locks.clear();
    m_dropTimer.reset();
    m_entries.reset();
    m_host.reset();
}

App* App::instance()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

MaskMenuBar* App::menuBar() const
{
    return m_menuBar;
}

// ---- Start-up ------------------------------------------------------------------------------

void App::_Startup(std::filesystem::path pluginFolder)
{
    if (pluginFolder.empty())
        pluginFolder = PluginHost::programPluginFolder();
    auto host = std::make_unique<PluginHost>(PluginHost::ProgramVersion, pluginFolder);
    host->loadPlugin(pluginFolder / PluginHost::StringArrayPluginFile);
    auto entries = std::make_unique<PluginEntryTable>(*host);
    entries->requireAll();
    m_host = std::move(host);
    m_entries = std::move(entries);

    FileTypes::_Initialize();
    // Every window carries it, for the desktop's task bar and window switcher.
    setWindowIcon(applicationIcon());

    m_menuBar = MaskMenuBar::instance();
    m_menuBar->setApplicationTarget(this);
    m_menuBar->setDefaultHandler(QStringLiteral("FileQuit"), [this] {
        requestQuit(0);
        return true;
    });

    _ApplicationAddMenuHandlers();
}

void App::_ApplicationAddMenuHandlers()
{
    addMenuHandler(QStringLiteral("AppleAboutQuillary"), [this] { return _AppleAboutQuillary_Action(); });
    addMenuHandler(QStringLiteral("FileQuit"), [this] { return _FileQuit_Action(); });
    addMenuHandler(QStringLiteral("FileCloseAll"), [this] { return _FileCloseAll_Action(); });
    addMenuHandler(QStringLiteral("FilePreferences"), [this] { return _FilePreferences_Action(); });
    addMenuHandler(QStringLiteral("FileNew"), [this] { return _FileNew_Action(); });
    addMenuHandler(QStringLiteral("FileOpen"), [this] { return _FileOpen_Action(); });
}

// ---- Application events --------------------------------------------------------------------

void App::Event_Open()
{
    m_documents.clear();
    // The store's own sentence says which file failed and why, so that the user can mend it.
    QString failure;
    try {
        initPreferences(m_userDefaults);
    } catch (const PreferenceStoreError& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("The preferences could not be read.");
    }
    if (!failure.isEmpty()) {
        AuxDialogs::showError(QStringLiteral("Unable to open the preferences file."), failure);
        requestQuit(1);
    }
    // The help book needs no registration here.
    scanDesktopPictures(backgroundPictures);
    if (m_menuBar)
        m_menuBar->runEnablingPass();
    if (m_showsSplash)
        showSplashScreen(true);
}

void App::Event_OpenDocument(const QString& path)
{
    if (FileTypes::initialized() && FileTypes::type(QStringLiteral("qlr")).matches(path)) {
        openQLRFile(path);
        return;
    }
    // A file that gives no picture says why, whatever the reason: a file handed over from a
    // file manager or the command line has no other way to tell the user.
    const auto picture = openPictureFile(path, Transparency::OverWhite);
    if (!picture) {
        AuxDialogs::showError(QStringLiteral("Unable to open the file."), picture.why().reason);
        return;
    }
    newWindowAction()->takePicture(*picture, PictureInput::OpenDocument);
}

void App::Event_NewDocument()
{
    newWindowAction();
}

void App::enableMenuItems(Gui::MenuBar& /*bar*/)
{
    Event_EnableMenuItems();
}

void App::Event_EnableMenuItems()
{
    if (!m_menuBar)
        return;
    if (QAction* windowMenu = WindowMenu(); windowMenu && windowMenu->menu() && m_entries)
        WindowMenuUtilities::buildWindowsMenu(windowMenu->menu(), *m_entries);
    if (getOpenWindowCount() > 0)
        m_menuBar->enable(QStringLiteral("FileCloseAll"));
}

void App::Event_Deactivate()
{
    // A timer that only runs while the application is inactive; it has no action.
    m_dropTimer = std::make_unique<Gui::Timer>();
    m_dropTimer->setPeriod(333);
    m_dropTimer->setMode(Gui::Timer::Mode::Multiple);
}

void App::Event_Activate()
{
    if (m_dropTimer) {
        m_dropTimer->setMode(Gui::Timer::Mode::Off);
        m_dropTimer.reset();
    }
}

bool App::Event_UnhandledException(std::exception_ptr /*error*/)
{
    AuxDialogs::showError(QStringLiteral("Unexpected fatal error."), QStringLiteral("Quillary will be shutdown."));
    requestQuit(1);
    return true;
}

// ---- Menu commands ---------------------------------------------------------------------------

bool App::_AppleAboutQuillary_Action()
{
    showSplashScreen(false);
    return false;
}

bool App::_FileQuit_Action()
{
    if (checkQuitStatus() &&
        !AuxDialogs::showChoice(QStringLiteral("There are unsaved mask windows."),
                                QStringLiteral("Are you sure you want to quit?"), QStringLiteral("Quit")))
        return true;
    return false;
}

bool App::_FileCloseAll_Action()
{
    // The windows as they stand before the first question: a window that comes to the front
    // while another asks is neither asked twice nor skipped.
    QList<QPointer<QWidget>> snapshot;
    for (QWidget* window : Gui::WindowList::instance().windows())
        snapshot.append(window);
    for (auto it = snapshot.crbegin(); it != snapshot.crend(); ++it)
        if (QWidget* window = it->data())
            window->close();
    return false;
}

bool App::_FilePreferences_Action()
{
    PreferencesWindow window(*this);
    Gui::dialogs().runModal(window);
    // The values stay in effect for this run; the program and its documents carry on.
    if (!window.saveFailure().isEmpty())
        AuxDialogs::showError(QStringLiteral("Unable to save the preferences."), window.saveFailure());
    return false;
}

bool App::_FileNew_Action()
{
    newWindowAction();
    return false;
}

bool App::_FileOpen_Action()
{
    Gui::FileRequest request;
    request.title = QStringLiteral("Open");
    if (FileTypes::initialized())
        request.nameFilters = FileTypes::nameFilters(QStringLiteral("qlr"));
    const QString path = Gui::dialogs().openFile(request);
    if (!path.isEmpty())
        openQLRFile(path);
    return false;
}

void App::showSplashScreen(bool autoClose)
{
    AboutWindow about(autoClose, m_splashDelayMs);
    about.ShowModal();
}

// ---- Open documents ----------------------------------------------------------------------------

MaskWindow* App::newWindowAction(const QString& filePath)
{
    auto* window = new MaskWindow(*this, filePath);
    window->Show();
    return window;
}

void App::openQLRFile(const QString& filePath)
{
    const QString key = documentKey(filePath);
    if (MaskWindow* open = documentWindow(key)) {
        open->Show();
        return;
    }
    std::string holder;
    if (holdDocument(key, &holder) == Hold::Elsewhere) {
        // The program that holds it brings its window to the front.
        Gui::WaitCursor::set();
        const HandOver::Encoded request = HandOver::encodeFiles({localPath(key)}, "/");
        const bool shown = !holder.empty() && request.messages.size() == 1 &&
                           InstanceSocket::offer(m_lockFolder, holder, request.messages.front(),
                                                 Gui::SingleInstance::AnswerTimeoutMs) == InstanceSocket::Offer::Taken;
        Gui::WaitCursor::reset();
        if (!shown)
            AuxDialogs::showError(QStringLiteral("Unable to open the file."),
                                  QString::fromStdString(quotedFileName(localPath(key))) +
                                      QStringLiteral(" is open in another Quillary window that does not answer."));
        return;
    }
    MaskWindow* window = nullptr;
    {
        LoadingFlag loading(isLoading);
        // Documents of every version load alike.
        const auto read = DocumentContent::readDocument(key.toStdString());
        if (!read) {
            isLoading = false;
            releaseUnusedLocks();
            AuxDialogs::showError(QStringLiteral("Unable to open the file."), QString::fromStdString(read.why()));
            return;
        }
        window = newWindowAction(key);
        m_windowKeys.insert(window, key);
        window->loadData(*read);
        m_documents.insert(key, window);
        rememberFile(window, key);
    }
    // The loading flag is down: the canvas draws the document's picture now.
    window->loadingEnded();
}

void App::setDocumentLocks(InstanceSocket::Folder folder, std::string ownSocketName)
{
    m_locks.clear();
    m_lockFolder = std::move(folder);
    m_ownSocketName = std::move(ownSocketName);
}

App::Hold App::holdDocument(const QString& key, std::string* holder)
{
    if (m_lockFolder.empty() || key.isEmpty() || m_locks.count(key) > 0)
        return Hold::Held;
    auto lock = std::make_unique<DocumentLock>(m_lockFolder, localPath(key), m_ownSocketName);
    switch (lock->state()) {
    case DocumentLock::State::Held:
        m_locks.emplace(key, std::move(lock));
        return Hold::Held;
    case DocumentLock::State::HeldElsewhere:
        // This program itself holds the file, under another of its names.
        if (!m_ownSocketName.empty() && lock->holderSocket() == m_ownSocketName)
            return Hold::Held;
        *holder = lock->holderSocket();
        return Hold::Elsewhere;
    case DocumentLock::State::Failed:
        // The document opens all the same, unmarked, as it would without the folder.
        std::fprintf(stderr, "Quillary: %s; the document is not marked as open.\n", lock->error().c_str());
        return Hold::Held;
    }
    return Hold::Held;
}

void App::releaseUnusedLocks()
{
    for (auto it = m_locks.begin(); it != m_locks.end();) {
        const QString& key = it->first;
        if (std::find(m_windowKeys.cbegin(), m_windowKeys.cend(), key) == m_windowKeys.cend() &&
            std::find(m_claims.cbegin(), m_claims.cend(), key) == m_claims.cend())
            it = m_locks.erase(it);
        else
            ++it;
    }
}

bool App::claimDocumentPath(MaskWindow* window, const QString& path)
{
    const QString key = documentKey(path);
    std::string holder;
    if (holdDocument(key, &holder) == Hold::Elsewhere) {
        AuxDialogs::showError(QStringLiteral("Unable to write out the file."),
                              QString::fromStdString(quotedFileName(localPath(key))) +
                                  QStringLiteral(" is open in another Quillary window. Close it there, or save "
                                                 "under another name."));
        return false;
    }
    // A claim that a failed save left goes with the next one.
    m_claims.insert(window, key);
    releaseUnusedLocks();
    return true;
}

void App::saveDocumentReference(MaskWindow* window)
{
    if (!window)
        return;
    const QString key = documentKey(window->getPath());
    // An earlier path of this window (before a Save As) no longer names it.
    for (auto it = m_documents.begin(); it != m_documents.end();) {
        if (!it->data() || (it->data() == window && it.key() != key))
            it = m_documents.erase(it);
        else
            ++it;
    }
    // The window's mark follows it to the new path, and to the new file that a save puts
    // there; its claim has been used.
    std::string holder;
    bool elsewhere = !key.isEmpty() && holdDocument(key, &holder) == Hold::Elsewhere;
    if (const auto lock = m_locks.find(key); lock != m_locks.end() && !lock->second->followFile()) {
        if (lock->second->error().empty())
            elsewhere = true;
        else
            std::fprintf(stderr, "Quillary: %s; the document's file is not marked as open.\n",
                         lock->second->error().c_str());
    }
    if (elsewhere)
        std::fprintf(stderr, "Quillary: %s is open in another Quillary as well.\n", localPath(key).c_str());
    if (key.isEmpty())
        m_windowKeys.remove(window);
    else
        m_windowKeys.insert(window, key);
    rememberFile(window, key);
    m_claims.remove(window);
    releaseUnusedLocks();
    if (key.isEmpty() || m_documents.contains(key))
        return;
    m_documents.insert(key, window);
}

void App::closeDocument(MaskWindow* window)
{
    for (auto it = m_documents.begin(); it != m_documents.end();) {
        if (!it->data() || it->data() == window)
            it = m_documents.erase(it);
        else
            ++it;
    }
    m_windowKeys.remove(window);
    m_windowFiles.remove(window);
    m_claims.remove(window);
    releaseUnusedLocks();
    if (m_quitWhenLastDocumentCloses && !m_quitting)
        QMetaObject::invokeMethod(
            this, [this] { quitWhenNoDocumentLeft(); }, Qt::QueuedConnection);
}

void App::quitWhenNoDocumentLeft()
{
    if (m_quitting || !m_quitWhenLastDocumentCloses)
        return;
    for (QWidget* window : Gui::WindowList::instance().windows())
        if (dynamic_cast<MaskWindow*>(window))
            return;
    requestQuit(0);
}

MaskWindow* App::documentWindow(const QString& path) const
{
    const QString key = documentKey(path);
    if (const auto it = m_documents.constFind(key); it != m_documents.constEnd())
        return it->data();
    // Another name of the file an open window read or wrote last.
    if (key.isEmpty())
        return nullptr;
    const std::optional<DocumentLock::FileId> file = DocumentLock::fileOf(localPath(key));
    if (!file)
        return nullptr;
    for (auto it = m_documents.constBegin(); it != m_documents.constEnd(); ++it) {
        const auto known = m_windowFiles.constFind(it->data());
        if (it->data() && known != m_windowFiles.constEnd() && *known == *file)
            return it->data();
    }
    return nullptr;
}

void App::rememberFile(const MaskWindow* window, const QString& key)
{
    const std::optional<DocumentLock::FileId> file = key.isEmpty() ? std::nullopt
                                                                   : DocumentLock::fileOf(localPath(key));
    if (file)
        m_windowFiles.insert(window, *file);
    else
        m_windowFiles.remove(window);
}

std::int32_t App::getWindowNumber()
{
    return ++m_windowNumber;
}

std::int32_t App::getOpenWindowCount() const
{
    std::int32_t count = 0;
    for (QWidget* window : Gui::WindowList::instance().windows())
        if (window)
            ++count;
    return count;
}

bool App::checkQuitStatus() const
{
    for (QWidget* window : Gui::WindowList::instance().windows()) {
        auto* document = dynamic_cast<MaskWindow*>(window);
        if (document && document->isVisible() && document->ContentsChanged())
            return true;
    }
    return false;
}

// ---- Quitting --------------------------------------------------------------------------------

void App::requestQuit(int exitStatus)
{
    m_exitStatus = std::max(m_exitStatus, exitStatus);
    if (m_quitting)
        return;
    m_quitting = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            closeAllWindows();
            finishQuit();
        },
        Qt::QueuedConnection);
}

void App::finishQuit()
{
    // Files that later starts handed over while the user was asked (Quit, or Close of the last
    // window) open, and the program stays for them: those starts have ended, leaving them to
    // this program. A quit for a fatal error ends all the same.
    if (m_exitStatus == 0 && m_filesWaiting && m_filesWaiting()) {
        m_quitting = false;
        return;
    }
    exit(m_exitStatus);
}

bool App::event(QEvent* event)
{
    if (event->type() == QEvent::Quit)
        m_quitting = true; // a quit from the platform: windows close without questions
    return Gui::Application::event(event);
}

// ---- Desktop pictures ----------------------------------------------------------------------------

void App::scanDesktopPictures(QStringList& list)
{
    Gui::WaitCursor::set();
    DesktopPictures::scan(DesktopPictures::desktopPicturesFolder(), list, m_fileCount);
    Gui::WaitCursor::reset();
}

void App::scanForPictures(const QString& folder, QStringList& list)
{
    list.clear();
    DesktopPictures::scan(folder, list, m_fileCount);
}

PicturePtr App::loadPreviewPicture(std::int32_t index) const
{
    if (index < 0 || index >= backgroundPictures.size())
        throw std::out_of_range("no background picture at that index");
    return openPictureFile(backgroundPictures.at(index)).valueOr(nullptr);
}
