#include "document/MaskWindow.h"

#include "canvas/IconCanvas.h"
#include "controls/SelectColorButton.h"
#include "platform/gui/Timer.h"
#include "platform/gui/WindowList.h"
#include "shell/ApplicationPreferences.h"
#include "shell/AuxDialogs.h"
#include "shell/AuxMisc.h"
#include "shell/AuxString.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QSlider>

// The window itself: construction and opening, the current icon, what the window shows of its
// document's changes, the background recompute and closing.

// ---- Construction and opening -------------------------------------------------------------

MaskWindow::MaskWindow(DocumentHost& host, const QString& filePath)
    : m_host(host)
    , m_document(host.preferences().defaultMaskSettings())
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    // The views of the document: the settings controls (registered as they were made), the
    // canvas (as it was placed) and the window.
    m_document.addObserver(*this);

    if (!filePath.isEmpty()) {
        fi = QFileInfo(filePath).absoluteFilePath();
        titleString = AuxString::getPrefix(QFileInfo(fi).fileName());
    } else {
        titleString = QStringLiteral("Untitled ") + QString::number(m_host.getWindowNumber());
    }
    setWindowTitle(titleString);

    // The controls open, then the window. The document starts with the preferences' defaults,
    // which the window's opening shows in the controls.
    m_imageCanvas->Event_Open();
    ConverterPopup_Open();
    TransparencyGroupbox_Open();
    ModeSegment_Open();
    Event_Open();

    const ApplicationPreferences& preferences = m_host.preferences();
    const AppPreferences* store = preferences.getPreferences();
    flashColor = store ? AuxMisc::stringToColor(store->getPreference(ApplicationPreferences::NearWhiteColorKey))
                       : preferences.getNearWhiteColorPref();
    m_nearWhiteColorButton->setColor(flashColor);

    AddMenuHandlers();
    Gui::WindowList::instance().add(this);
}

MaskWindow::~MaskWindow()
{
    // The canvas outlives the document by a moment (children go after members).
    if (m_imageCanvas)
        m_imageCanvas->setDocument(nullptr);
    m_document.removeObserver(*this);
}

void MaskWindow::Show()
{
    Gui::WindowList::instance().bringToFront(this);
}

void MaskWindow::Event_Open()
{
    selectIcon(0);
    loadSizePopup();
    m_imageCanvas->acceptPictureDrops(true);
    m_imageCanvas->acceptFileDrops(true);
    setDefaults();
    populateBackgroundMenu(m_previewPopupMenu, m_host.getBackgroundPictures());
    m_previewPopupMenu->setCurrentIndex(0);
    m_document.markChanged(false);
}

// ---- The current icon and what the window shows of the document --------------------------

void MaskWindow::selectIcon(std::int32_t index)
{
    if (index < 0 || index >= IconCount)
        return;
    m_document.selectIcon(static_cast<std::size_t>(index));
    if (m_showCheckbox->isChecked())
        rebuildFlashImage();
}

void MaskWindow::documentChanged(const DocumentChange& change)
{
    if (change.pictures.any() || change.currentIcon) {
        m_settingsGroupbox->setEnabled(m_document.hasIcons());
        m_nearWhiteGroupbox->setEnabled(currentIconHasPicture());
    }
    if (change.masks.any() || change.currentIcon)
        m_updateTimer->setMode(Gui::Timer::Mode::Multiple);
}

const ImageItem* MaskWindow::getCurrentIcon() const
{
    return m_document.currentIcon();
}

std::int32_t MaskWindow::getCurrentIconIndex() const
{
    return static_cast<std::int32_t>(m_document.currentIndex().value_or(0));
}

// ---- Background recompute -----------------------------------------------------------------

void MaskWindow::UpdateTimer_Action()
{
    if (!m_document.updateNextIcon())
        m_updateTimer->setMode(Gui::Timer::Mode::Off);
}

// ---- Window events and closing ------------------------------------------------------------

void MaskWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}

void MaskWindow::Event_Activate()
{
    if (QWidget* focused = focusWidget())
        focused->setFocus(Qt::ActiveWindowFocusReason);
}

void MaskWindow::closeEvent(QCloseEvent* event)
{
    if (Event_CancelClose(m_host.isQuitting())) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}

bool MaskWindow::Event_CancelClose(bool appQuitting)
{
    if (appQuitting || !ContentsChanged())
        return false;
    return !AuxDialogs::showChoice(QStringLiteral("There are unsaved changes to this window."),
                                   QStringLiteral("Are you sure you want to close this window?"),
                                   QStringLiteral("Close"));
}

void MaskWindow::Event_Close()
{
    m_updateTimer->setMode(Gui::Timer::Mode::Off);
    m_flashTimer->setMode(Gui::Timer::Mode::Off);
    m_host.closeDocument(this);
}
