#pragma once
#include "document/DocumentHost.h"
#include "imaging/ImageItem.h"
#include "model/Document.h"
#include "model/DocumentObserver.h"
#include "model/PictureInput.h"
#include "platform/gui/MenuTarget.h"
#include "platform/pixels/Picture.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

class IconCanvas;
struct DocumentContent;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMimeData;
class QPushButton;
class QScrollBar;
class QSlider;
class SegmentedControl;
class SelectColorButton;
class UpDownArrows;

namespace Gui {
class MenuBar;
class Timer;
} // namespace Gui

// The document window: one per open document, untitled or backed by a document file. It shows
// one Document (model/Document.h: the seven icons, the mask settings, undo, the changed mark,
// the icon on show), one icon of it on its canvas, recomputes the other icons' masks in the
// background one per timer tick, and answers the document commands of the application's menu
// bar. It reaches the application only through its DocumentHost.
//
// The window, its canvas and its settings controls are views of the document: they register
// with it and show what it announces (DocumentObserver). A handler hands its change to the
// document and shows nothing itself; what changed reaches the screen through the
// announcement. The document writes its files too: the window asks for paths and says what
// failed.
//
// Controls are made at fixed places given in window coordinates (from the top-left corner of
// the content area below the menu bar), also for those inside a group box or the canvas; each
// bears its name as its object name ("ConverterPopup"), and so do the timers. A control's
// change handler is connected to the signal that also fires when code sets its value, so
// values set from code (the settings of a new, loaded or undone document) reach the document
// as a user's changes do; the document sees no change where it holds the value already.
//
// What the class shows:
// - public, for the application: making, showing, loading and asking about the window, and
//   the road of a picture it opens into a new window;
// - public, the handlers, named after their control or menu item and its event; each hands
//   the change to the document and keeps what the window shows (the wait cursor, the repaint,
//   the controls);
// - protected, what Qt and the framework call (the window's events), and what tests reach
//   through a subclass where neither a control's object name, the menu bar's items by name
//   nor the document (which the canvas shows, IconCanvas::document) reach;
// - the window's part as a view of its document (documentChanged).
// The private part is declared by concern, each section naming the source file that defines it.
class MaskWindow : public QMainWindow, public Gui::MenuTarget, public DocumentObserver {
    Q_OBJECT

public:
    // ==== For the application (MaskWindow.cpp, MaskWindowFiles.cpp, MaskWindowInput.cpp) ====

    // host: the application, which outlives the window. filePath: the document file the
    // window shows, titled with its name without the last extension; empty for a new
    // document, titled "Untitled " and the host's next window number. The window is made
    // hidden (already in the window list), opened and unchanged; Show() shows it. It deletes
    // itself once it has closed.
    explicit MaskWindow(DocumentHost& host, const QString& filePath = QString());
    ~MaskWindow() override;

    // Shows the window and brings it to the front.
    void Show();
    // The document has unsaved changes.
    bool ContentsChanged() const { return m_document.isChanged(); }
    // The absolute path of the document file, or "" for a window without one.
    QString getPath() const;

    // Puts a document's pictures and settings into the window's document, which is unchanged
    // then. A missing picture leaves that icon empty, as does one that cannot be read; the
    // window says so once, when loadingEnded is called.
    void loadData(const DocumentContent& content);
    // Redraws the canvas: the application calls it once it has read a document file into the
    // window, so that the canvas shows the document instead of its "Loading..." text. Then
    // says, once, that some pictures of the document could not be read, when that is so.
    void loadingEnded();

    // An incoming picture on the road of an entry (model/PictureInput.h: a drop, Paste, Import,
    // a picture file opened from outside): fitted and stored in the current icon, the smaller
    // icons filled from it when the answer says so, with the entry's undo snapshot and change
    // mark (Document::takePicture), under the wait cursor. True when a picture was stored (not
    // when the user cancelled or no icon is on show).
    bool takePicture(const PicturePtr& picture, const PictureInput::Entry& entry);

    // ==== The handlers =======================================================================

    // The mask settings panel (MaskWindowSettings.cpp).
    void TransparencyGroupbox_Open();
    void TransparencyResetButton_Action();
    // A drag of the transparency slider is an edit of the document's transparency
    // (Document::beginTransparencyEdit): the press begins it, each move sets the value from the
    // pointer's x (the label and the document follow), and the release commits it, so that a
    // drag that changed the value recomputes every icon once, after an undo snapshot of the
    // value from before the drag.
    bool TransparencySlider_MouseDown(int x, int y);
    void TransparencySlider_MouseDrag(int x, int y);
    void TransparencySlider_MouseUp(int x, int y);
    // Every value change: the label and the document follow; a change that does not come
    // from a drag (the keyboard, the wheel, code) also recomputes every icon, and commits the
    // edit a step began.
    void TransparencySlider_ValueChanged();
    // A step of the keyboard or the wheel, before the value moves: it begins an edit, so that
    // the value it leaves is the one undo brings back.
    void TransparencySlider_Step();
    void EdgeDepthPopup_Change();
    void ConverterPopup_Change();
    void ConverterPopup_Open();
    void FillCheckBox_Action();

    // Undo (MaskWindowEditUndo.cpp): swaps the document with the last snapshot
    // (Document::undo) and shows it; a second Undo brings the change back. Nothing without a
    // snapshot.
    bool _EditUndo_Action();

    // Picture input (MaskWindowInput.cpp).
    void ImageCanvas_Open();
    void ImageCanvas_DropObject(const QMimeData* item);
    void ImageCanvas_GotFocus();
    bool _EditPaste_Action();
    bool _FileImport_Action();
    bool _EditCut_Action();
    bool _EditClear_Action();
    bool _ImageAutoScale_Action();
    bool _ImageResetImage_Action();
    bool _ImageResetAllImages_Action();

    // Clipboard copies (MaskWindowClipboard.cpp).
    bool _CopyImageandMask_Action();
    bool _CopyImage_Action();
    bool _CopyMask_Action();

    // The document file and the exports (MaskWindowFiles.cpp).
    // Save writes the document to its file, or asks for one as Save As does when it has none.
    // Save As asks for a file and takes it as the document's file once it is written. A save
    // replaces the file only when every byte is written; a failure says so and leaves the
    // window's file, title, changed state and the application's list as they were. After a
    // save the file gets its desktop thumbnails.
    bool _FileSave_Action();
    bool _FileSaveAs_Action();
    // Asks, then reads the document file again; a file that cannot be read as a document is
    // reported and changes nothing. The undo step and the icons' reset copies stay.
    bool _FileRevertToSaved_Action();
    // The exports ask for the file (All Images for a prefix and a folder), then write the
    // icons' export pictures, each file replaced only when it is complete; a file that cannot
    // be written is reported by its name.
    bool _ExportICNS_Action();
    bool _ExportICO_Action();
    bool _ExportImage_Action();
    bool _ExportAllImages_Action();

    // The near-white tool (MaskWindowNearWhite.cpp).
    void NearWhiteColorButton_ColorChanged(Color c);
    void FlashCheckbox_Action();
    void ShowCheckbox_Action();
    void ThresholdUpDownArrows_Down();
    void ThresholdUpDownArrows_Up();
    void ThresholdSlider_ValueChanged();
    void ConvertButton_Action();
    void FlashTimer_Action();

    // Icon choice, view and preview background (MaskWindowView.cpp).
    void VImageScrollBar_ValueChanged();
    void HImageScrollbar_ValueChanged();
    void SizePopup_Change();
    void ModeSegment_Open();
    void ModeSegment_Action(int itemIndex);
    void IconSelect_Action(int itemIndex);
    void PreviewPopupMenu_Change();

    // Menu commands and enabling (MaskWindowMenus.cpp). Every command handler answers true
    // (handled), also when the user cancels.
    bool _FileClose_Action();
    // The window's rules of the menu-enabling pass, which only enable: Revert to Saved for a
    // document with a file and unsaved changes; Paste while the clipboard holds a picture;
    // the copies, Cut and Clear while the current icon holds a picture; Undo while there is a
    // snapshot; the ICNS, ICO and All Images exports and Reset All Images while any icon
    // holds a picture; Export Image, Auto Scale and Reset Image while the current one does.
    void Event_EnableMenuItems();
    // The canvas's rule: Open.
    void ImageCanvas_EnableMenuItems(IconCanvas& canvas);

    // The background recompute (MaskWindow.cpp): one step (Document::updateNextIcon); after
    // the last icon the timer stops.
    void UpdateTimer_Action();

    // ==== A view of the document (MaskWindow.cpp) ============================================

    // What the window shows of each change of its document: the settings group enabled while
    // any icon holds a picture and the near-white group while the current one does, and the
    // background pass started again while masks are out of date.
    void documentChanged(const DocumentChange& change) override;

protected:
    // ==== For Qt and the framework: the window's events (MaskWindow.cpp) ====================
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Before the window closes: true keeps it open. While the application is not quitting,
    // a window with unsaved changes asks first and stays open unless "Close" is pressed.
    virtual bool Event_CancelClose(bool appQuitting);
    // The window closes: its timers stop and the application forgets it.
    virtual void Event_Close();
    virtual void Event_Open();
    virtual void Event_Activate();

    // ==== For tests, through a subclass =====================================================
    enum class DisplayMode : std::int32_t { Image = 0, Mask = 1, Preview = 2 };
    // The view chosen with the mode segments.
    DisplayMode getDisplayMode() const { return displaySegment; }
    // The window's own near-white colour.
    Color getFlashColor() const { return flashColor; }
    // Fits picture to the current icon's size (asking with the Import dialog or following the
    // preferences) and stores it there (Document::storePicture): whether the smaller icons are
    // to be filled from it; nothing when no picture was stored (the user cancelled, or no icon
    // is on show). Takes no undo snapshot and marks nothing changed.
    std::optional<bool> setIconImage(PicturePtr picture);

    QString fi;          // the document file's absolute path, "" when untitled
    QString titleString; // the window's title

private:
    // ==== The window, the icon on show and the background pass (MaskWindow.cpp) =============
    static constexpr int ContentWidth = 974; // the size of the content area
    static constexpr int ContentHeight = 584;
    static constexpr int UpdatePeriodMs = 333;
    static constexpr int FlashPeriodMs = 500;

    // Shows the icon at index (and, while the near-white tool shows, its near-white picture);
    // nothing for an index outside the icons.
    void selectIcon(std::int32_t index);
    const ImageItem* getCurrentIcon() const;
    std::int32_t getCurrentIconIndex() const;

    DocumentHost& m_host;
    Document m_document;

    // ==== Controls and their layout (MaskWindowLayout.cpp) ===================================
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();

    QWidget* m_content = nullptr; // the content area, in whose coordinates the controls are placed
    QGroupBox* m_settingsGroupbox = nullptr;
    QGroupBox* m_transparencyGroupbox = nullptr;
    QPushButton* m_transparencyResetButton = nullptr;
    QLabel* m_transparencyField = nullptr;
    QSlider* m_transparencySlider = nullptr;
    QComboBox* m_edgeDepthPopup = nullptr;
    QLabel* m_converterLabel = nullptr;
    QComboBox* m_converterPopup = nullptr;
    QCheckBox* m_fillCheckBox = nullptr;
    QLabel* m_edgeDepthLabel = nullptr;
    IconCanvas* m_imageCanvas = nullptr;
    QScrollBar* m_vImageScrollBar = nullptr;
    QScrollBar* m_hImageScrollbar = nullptr;
    QComboBox* m_sizePopup = nullptr;
    SegmentedControl* m_modeSegment = nullptr;
    SegmentedControl* m_iconSelect = nullptr;
    QGroupBox* m_nearWhiteGroupbox = nullptr;
    QLabel* m_nearWhiteColorLabel = nullptr;
    SelectColorButton* m_nearWhiteColorButton = nullptr;
    QCheckBox* m_flashCheckbox = nullptr;
    QCheckBox* m_showCheckbox = nullptr;
    QGroupBox* m_nearWhiteThresholdGroupbox = nullptr;
    QLabel* m_thresholdValue = nullptr;
    UpDownArrows* m_thresholdUpDownArrows = nullptr;
    QSlider* m_thresholdSlider = nullptr;
    QPushButton* m_convertButton = nullptr;
    QGroupBox* m_previewGroupbox = nullptr;
    QLabel* m_previewBackgroundLabel = nullptr;
    QComboBox* m_previewPopupMenu = nullptr;
    Gui::Timer* m_flashTimer = nullptr; // children of the window, as the controls are
    Gui::Timer* m_updateTimer = nullptr;

    // ==== The mask settings panel (MaskWindowSettings.cpp) ===================================
    // The settings controls as a view of the document: they show its settings whenever they
    // change.
    class SettingsControls : public DocumentObserver {
    public:
        explicit SettingsControls(MaskWindow& window);
        ~SettingsControls() override;
        SettingsControls(const SettingsControls&) = delete;
        SettingsControls& operator=(const SettingsControls&) = delete;
        void documentChanged(const DocumentChange& change) override;

    private:
        MaskWindow& m_window;
    };
    // The settings controls at the preferences' defaults.
    void setDefaults();
    // The settings controls show the document's settings; their handlers see no change.
    void showSettings();
    // The window's part of the change road of the settings: the control redrawn at once, then
    // under the wait cursor the document's change.
    void changeSettings(QWidget* control, const SettingsState& next);

    SettingsControls m_settingsControls{*this};

    // ==== Picture input (MaskWindowInput.cpp) ================================================
    // The window as the road of an incoming picture sees it: the preferences and the Import
    // dialog that asks how to fit.
    class PictureView;
    // Takes what a drop brings, its picture's bytes or its file's URL, while the drop lasts;
    // reading the picture and what that leads to (dropOutcome) come once it has finished.
    void dragAndDropIcon(const QMimeData* item);
    // What a drop leads to once it has finished, from the data it brought: the picture read and
    // taken (which may ask how to fit it), or a message that says why the picture could not be
    // read, or, for a drop that holds nothing usable, a beep.
    void dropOutcome(const QMimeData& item);
    bool currentIconHasPicture() const;

    // ==== Clipboard copies (MaskWindowClipboard.cpp) =========================================
    // The current icon's export picture (its preview with its mask) onto the clipboard;
    // nothing when the icon holds no picture.
    void copyPictureToClipboard();

    // ==== The document file and the exports (MaskWindowFiles.cpp) ============================
    void doSave();
    void doSaveAs();
    // Writes the document with its thumbnails to path (Document::saveFile); false (after
    // telling the user) when it cannot.
    bool saveFile(const QString& path);
    // The window's file is now path, saved: unchanged, listed by the application, titled.
    void savedAs(const QString& path);
    // Shows, once, which icons of the document just loaded were left empty because their
    // pictures could not be read.
    void reportUnreadablePictures();
    // An icon dragged onto a file manager's folder could not be written there.
    void ImageCanvas_DragOutFailed(const QString& explanation);

    // The icons the document last loaded could not fill, as a sentence; empty once reported.
    QString m_unreadablePictures;

    // ==== The near-white tool (MaskWindowNearWhite.cpp) ======================================
    // Shows the near-white picture (on, with Show ticked) or the working picture, in the
    // Image view only; the other views stay as they are.
    void drawFlashImage(bool on);
    // The current icon's near-white picture at the slider's threshold in flashColor.
    void rebuildFlashImage();

    Color flashColor = Black;
    bool flash = false;

    // ==== Icon choice, view and preview background (MaskWindowView.cpp) =====================
    void loadSizePopup();
    void populateBackgroundMenu(QComboBox* menu, const QStringList& files);

    DisplayMode displaySegment = DisplayMode::Image;

    // ==== Menu commands and enabling (MaskWindowMenus.cpp) ===================================
    // Binds the nineteen document commands to their handlers by item name.
    void AddMenuHandlers();
    // The window's part of every enabling pass: its rules, then its canvas's.
    void enableMenuItems(Gui::MenuBar& bar) override;
    // Enables the item of that name in the window's menu bar; throws std::logic_error for a
    // window without a menu bar.
    void enable(const QString& itemName) const;

    Gui::MenuBar* m_menuBar = nullptr; // the bar the window shows
};
