#include "document/MaskWindow.h"

#include "canvas/IconCanvas.h"
#include "document/ImportWindow.h"
#include "model/PictureInput.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/PictureFile.h"
#include "platform/gui/WaitCursor.h"
#include "shell/ApplicationPreferences.h"
#include "shell/AuxDialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <optional>

// How pictures get into the icons and leave them: drop, paste, import and the application's
// open-document event, fitted to the icon's size; cut, clear, auto scale and the resets.

namespace {

const QString UnableToOpen = QStringLiteral("Unable to open the file.");
const QString UnableToOpenPicture = QStringLiteral("Unable to open the picture.");
const QString UnableToPaste = QStringLiteral("Unable to paste the picture.");

} // namespace

// ---- The road of an incoming picture ----------------------------------------------------------

class MaskWindow::PictureView : public PictureInput::View {
public:
    explicit PictureView(MaskWindow& window) : m_window(window) {}

    PictureFitting::Preferences fittingPreferences() const override
    {
        const ApplicationPreferences& preferences = m_window.m_host.preferences();
        return {preferences.getOversizeAlwaysAskPref(), preferences.getOversizeScaleImagePref(),
                preferences.getOversizeCenterImagePref(), preferences.getAutoScalePref()};
    }
    std::optional<PictureInput::FitAnswer> askHowToFit(bool autoScale) override
    {
        // The dialog shows the standard arrow; the cursor of the command around it comes back.
        const bool waiting = Gui::WaitCursor::isSet();
        Gui::WaitCursor::reset();
        ImportWindow dialog(autoScale, &m_window);
        Gui::dialogs().beep();
        Gui::dialogs().runModal(dialog);
        if (waiting)
            Gui::WaitCursor::set();
        if (!dialog.getResult())
            return std::nullopt;
        return PictureInput::FitAnswer{dialog.ScaleCheckbox()->isChecked(), dialog.CenterCheckbox()->isChecked(),
                                       dialog.getAutoScale()};
    }

private:
    MaskWindow& m_window;
};

std::optional<bool> MaskWindow::setIconImage(PicturePtr picture)
{
    const std::optional<std::size_t> index = m_document.currentIndex();
    PictureView view(*this);
    if (!index)
        return std::nullopt;
    return m_document.storePicture(*index, picture, view);
}

bool MaskWindow::takePicture(const PicturePtr& picture, const PictureInput::Entry& entry)
{
    const std::optional<std::size_t> index = m_document.currentIndex();
    if (!index)
        return false;
    // Fitting, storing and auto scaling are long steps; the Import question shows the arrow.
    std::optional<Gui::WaitCursor::Scope> wait;
    if (!Gui::WaitCursor::isSet())
        wait.emplace();
    PictureView view(*this);
    return m_document.takePicture(*index, picture, entry, view);
}

bool MaskWindow::currentIconHasPicture() const
{
    const ImageItem* icon = getCurrentIcon();
    return icon && icon->hasData();
}

// ---- The canvas ------------------------------------------------------------------------------

void MaskWindow::ImageCanvas_Open()
{
    m_imageCanvas->setPasteState(true);
    m_imageCanvas->setScrollbars(m_hImageScrollbar, m_vImageScrollBar);
}

void MaskWindow::ImageCanvas_DropObject(const QMimeData* item)
{
    if (m_imageCanvas->shouldIgnoreDrop())
        return;
    dragAndDropIcon(item);
}

void MaskWindow::ImageCanvas_GotFocus() {}

void MaskWindow::dragAndDropIcon(const QMimeData* item)
{
    Gui::WaitCursor::Scope wait;
    Result<PicturePtr, PictureNotRead> picture = Failed{PictureNotRead{PictureFileFailure::NotPicture, QString()}};
    const QString* message = &UnableToOpenPicture;
    // Picture data first (the program's own copy of an icon before all), then a file: the first
    // of the drag's URLs, when it has one (a type offered may hold none) and it names a local file.
    if (hasPicture(item))
        picture = pictureFromData(item, Transparency::OverWhite);
    if (!picture && picture.why().failure == PictureFileFailure::NotPicture && item && item->hasUrls()) {
        const QList<QUrl> urls = item->urls();
        if (!urls.isEmpty() && urls.first().isLocalFile()) {
            picture = openPictureFile(urls.first().toLocalFile(), Transparency::OverWhite);
            message = &UnableToOpen;
        }
    }
    // The drop's data is read while the drop lasts; anything it leads to (a message, the Import
    // question) comes from the event loop once the drop has finished: a dialog shown inside the
    // drop would hold the dragging program's drag until the user answered it. A picture that
    // cannot be read says why; something that is no picture only beeps.
    PicturePtr taken;
    QString said, reason;
    if (picture)
        taken = *picture;
    else if (picture.why().failure != PictureFileFailure::NotPicture) {
        said = *message;
        reason = picture.why().reason;
    }
    QMetaObject::invokeMethod(
        this, [this, taken, said, reason] { Gui::guard([&] { dropOutcome(taken, said, reason); }); },
        Qt::QueuedConnection);
}

void MaskWindow::dropOutcome(const PicturePtr& picture, const QString& message, const QString& reason)
{
    if (!message.isEmpty()) {
        AuxDialogs::showError(message, reason);
        return;
    }
    if (!picture) {
        Gui::dialogs().beep();
        return;
    }
    Gui::WaitCursor::Scope wait;
    takePicture(picture, PictureInput::Drop);
}

// ---- Commands ------------------------------------------------------------------------------

bool MaskWindow::_EditPaste_Action()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!hasPicture(data))
        return true;
    // A picture that cannot be taken says why, as Import does for a file.
    if (const auto picture = pictureFromData(data, Transparency::OverWhite))
        takePicture(*picture, PictureInput::Paste);
    else
        AuxDialogs::showError(UnableToPaste, picture.why().reason);
    return true;
}

bool MaskWindow::_FileImport_Action()
{
    Gui::FileRequest request;
    request.title = QStringLiteral("Import");
    const QString path = Gui::dialogs().openFile(request);
    if (path.isEmpty())
        return true;
    const auto picture = openPictureFile(path, Transparency::OverWhite);
    if (!picture) {
        AuxDialogs::showError(UnableToOpen, picture.why().reason);
        return true;
    }
    takePicture(*picture, PictureInput::Import);
    return true;
}

bool MaskWindow::_EditCut_Action()
{
    if (!currentIconHasPicture())
        return true;
    copyPictureToClipboard();
    m_document.clearIcon(static_cast<std::size_t>(getCurrentIconIndex()));
    return true;
}

bool MaskWindow::_EditClear_Action()
{
    if (!currentIconHasPicture())
        return true;
    Gui::WaitCursor::Scope wait;
    m_document.clearIcon(static_cast<std::size_t>(getCurrentIconIndex()));
    return true;
}

bool MaskWindow::_ImageAutoScale_Action()
{
    if (!currentIconHasPicture())
        return true;
    if (!m_host.preferences().getSkipAutoScalingPref() &&
        !AuxDialogs::showChoice(QStringLiteral("Are you sure you want to auto scale the icon?"),
                                QStringLiteral("You will lose the contents of the smaller icons."),
                                QStringLiteral("Scale")))
        return true;
    Gui::WaitCursor::Scope wait;
    m_document.autoScale(static_cast<std::size_t>(getCurrentIconIndex()));
    return true;
}

bool MaskWindow::_ImageResetImage_Action()
{
    if (!currentIconHasPicture())
        return true;
    if (!AuxDialogs::showChoice(QStringLiteral("Are you sure want to reset the image?"), QString(),
                                QStringLiteral("Reset")))
        return true;
    Gui::WaitCursor::Scope wait;
    m_document.resetIcon(static_cast<std::size_t>(getCurrentIconIndex()));
    setDefaults();
    return true;
}

bool MaskWindow::_ImageResetAllImages_Action()
{
    if (!AuxDialogs::showChoice(QStringLiteral("Are you sure want to reset all the images?"), QString(),
                                QStringLiteral("Reset All")))
        return true;
    Gui::WaitCursor::Scope wait;
    m_document.resetAllIcons();
    setDefaults();
    return true;
}
