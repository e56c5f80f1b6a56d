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

#include <memory>
#include <optional>

// How pictures get into the icons and leave them: drop, paste, import and the application's
// open-document event, fitted to the icon's size; cut, clear, auto scale and the resets.

namespace {

const QString UnableToOpen = QStringLiteral("Unable to open the file.");
const QString UnableToOpenPicture = QStringLiteral("Unable to open the picture.");
const QString UnableToPaste = QStringLiteral("Unable to paste the picture.");

// Data that answers every type with nothing, and notes the types asked for: what reading a
// picture from data asks of it, in its order, without reading any.
class AskedTypes : public QMimeData {
public:
    explicit AskedTypes(const QMimeData& data) : m_data(data) {}
    QStringList formats() const override { return m_data.formats(); }
    bool hasFormat(const QString& type) const override { return m_data.hasFormat(type); }
    const QStringList& asked() const { return m_asked; }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        m_asked.append(type);
        return QByteArray();
    }

private:
    const QMimeData& m_data;
    mutable QStringList m_asked;
};

// A copy of a drop's data that outlives the drop (the data is the dragging program's, and goes
// with it), from which a picture reads as from the data: of the types that reading its picture
// asks for, in that order, the bytes up to the first that holds any, fetched now; the names of
// the others; its URLs.
std::shared_ptr<QMimeData> keptDropData(const QMimeData& item)
{
    auto kept = std::make_shared<QMimeData>();
    if (hasPicture(&item)) {
        AskedTypes probe(item);
        (void)pictureFromData(&probe);
        for (const QString& type : probe.asked()) {
            if (type == QLatin1String("application/x-qt-image")) { // an image of this program's
                kept->setImageData(item.imageData());
                break;
            }
            const QByteArray bytes = item.data(type);
            kept->setData(type, bytes);
            if (!bytes.isEmpty())
                break;
        }
    }
    for (const QString& type : item.formats()) {
        if (!kept->hasFormat(type))
            kept->setData(type, QByteArray());
    }
    if (item.hasUrls())
        kept->setUrls(item.urls());
    return kept;
}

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
    // The drop finishes once its data is in hand: the dragging program's drag ends then, and
    // reading the picture (a large one takes seconds), a message or the Import question come
    // from the event loop. A dialog shown inside the drop would hold the drag until the user
    // answered it.
    if (!item)
        return;
    const std::shared_ptr<QMimeData> kept = keptDropData(*item);
    QMetaObject::invokeMethod(
        this, [this, kept] { Gui::guard([&] { dropOutcome(*kept); }); }, Qt::QueuedConnection);
}

void MaskWindow::dropOutcome(const QMimeData& item)
{
    std::optional<Gui::WaitCursor::Scope> wait(std::in_place);
    Result<PicturePtr, PictureNotRead> picture = Failed{PictureNotRead{PictureFileFailure::NotPicture, QString()}};
    const QString* message = &UnableToOpenPicture;
    // Picture data first (the program's own copy of an icon before all), then a file: the first
    // of the drag's URLs, when it has one (a type offered may hold none) and it names a local file.
    if (hasPicture(&item))
        picture = pictureFromData(&item, Transparency::OverWhite);
    if (!picture && picture.why().failure == PictureFileFailure::NotPicture && item.hasUrls()) {
        const QList<QUrl> urls = item.urls();
        if (!urls.isEmpty() && urls.first().isLocalFile()) {
            picture = openPictureFile(urls.first().toLocalFile(), Transparency::OverWhite);
            message = &UnableToOpen;
        }
    }
    wait.reset();
    // A picture that cannot be read says why; something that is no picture only beeps.
    if (picture) {
        takePicture(*picture, PictureInput::Drop);
    } else if (picture.why().failure != PictureFileFailure::NotPicture) {
        AuxDialogs::showError(*message, picture.why().reason);
    } else {
        Gui::dialogs().beep();
    }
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
