#include "document/MaskWindow.h"

#include "document/ImportWindow.h"
#include "imaging/IconCanvas.h"
#include "model/PictureFitting.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/PictureFile.h"
#include "platform/gui/WaitCursor.h"
#include "shell/ApplicationPreferences.h"
#include "shell/AuxDialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

// How pictures get into the icons and leave them: drop, paste, import and the application's
// open-document event, fitted to the icon's size; cut, clear, auto scale and the resets.

namespace {

const QString UnableToOpen = QStringLiteral("Unable to open the file.");
const QString UnableToOpenPicture = QStringLiteral("Unable to open the picture.");
const QString UnableToPaste = QStringLiteral("Unable to paste the picture.");

} // namespace

// ---- Fitting -------------------------------------------------------------------------------

PicturePtr MaskWindow::filterImage(const PicturePtr& picture, std::int32_t width, std::int32_t height,
                                   bool& autoScale)
{
    PictureFitting::flattenOverWhite(*picture);
    const ApplicationPreferences& preferences = m_host.preferences();
    const PictureFitting::Preferences fitting{preferences.getOversizeAlwaysAskPref(),
                                              preferences.getOversizeScaleImagePref(),
                                              preferences.getOversizeCenterImagePref(),
                                              preferences.getAutoScalePref()};
    const PictureFitting::Decision decision =
        PictureFitting::decide(picture->width(), picture->height(), width, height, fitting);
    switch (decision.road) {
    case PictureFitting::Road::AsIs:
        autoScale = *decision.autoScale;
        return picture;
    case PictureFitting::Road::Fit:
        if (decision.autoScale)
            autoScale = *decision.autoScale;
        return PictureFitting::resizePicture(*picture, decision.scale, decision.centre, width, height);
    case PictureFitting::Road::Ask:
        break;
    }
    // The dialog shows the standard arrow; the cursor of the command around it comes back.
    const bool waiting = gui::WaitCursor::isSet();
    gui::WaitCursor::reset();
    ImportWindow dialog(fitting.autoScale, this);
    gui::dialogs().beep();
    gui::dialogs().runModal(dialog);
    if (waiting)
        gui::WaitCursor::set();
    if (!dialog.getResult())
        return nullptr;
    autoScale = dialog.getAutoScale();
    return PictureFitting::resizePicture(*picture, dialog.ScaleCheckbox()->isChecked(),
                                         dialog.CenterCheckbox()->isChecked(), width, height);
}

bool MaskWindow::setIconImage(PicturePtr picture, bool& autoScale, bool refresh)
{
    ImageItem* icon = getCurrentIcon();
    if (!picture || picture->isEmpty() || !icon)
        return false;
    const PicturePtr fitted = filterImage(picture, icon->width(), icon->height(), autoScale);
    if (!fitted)
        return false;
    icon->setImage(fitted);
    if (refresh)
        update();
    return true;
}

void MaskWindow::autoScaleIcons()
{
    const PicturePtr source = getCurrentPicture();
    if (!source)
        return;
    gui::WaitCursor::Scope wait;
    for (std::size_t i = static_cast<std::size_t>(getCurrentIconIndex()) + 1; i < images.size(); ++i)
        images[i]->setImage(scaled(*source, images[i]->width(), images[i]->height()));
    update();
}

void MaskWindow::storeIncomingPicture(const PicturePtr& picture)
{
    ImageItem* icon = getCurrentIcon();
    if (!picture || picture->isEmpty() || !icon)
        return;
    bool autoScale = false;
    const PicturePtr fitted = filterImage(picture, icon->width(), icon->height(), autoScale);
    if (!fitted)
        return;
    saveUndo(-1);
    icon->setImage(fitted);
    update();
    if (autoScale)
        autoScaleIcons();
    makeDirty(true);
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
    gui::WaitCursor::Scope wait;
    PicturePtr picture;
    QString reason;
    PictureFileFailure failure = PictureFileFailure::NotPicture;
    const QString* message = &UnableToOpenPicture;
    // Picture data first (the program's own copy of an icon before all), then a file.
    if (hasPicture(item)) {
        picture = pictureFromData(item, &reason, &failure, Transparency::OverWhite);
    } else if (item && item->hasUrls() && item->urls().first().isLocalFile()) {
        picture = openPictureFile(item->urls().first().toLocalFile(), &reason, &failure, Transparency::OverWhite);
        message = &UnableToOpen;
    }
    // A picture that cannot be read says why; something that is no picture only beeps.
    if (!picture && failure != PictureFileFailure::NotPicture) {
        gui::WaitCursor::reset();
        AuxDialogs::showError(*message, reason);
        return;
    }
    if (!picture) {
        gui::dialogs().beep();
        return;
    }
    storeIncomingPicture(picture);
}

// ---- Commands ------------------------------------------------------------------------------

bool MaskWindow::_EditPaste_Action()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!hasPicture(data))
        return true;
    // A picture that cannot be taken says why, as Import does for a file.
    QString reason;
    if (const PicturePtr picture = pictureFromData(data, &reason, nullptr, Transparency::OverWhite))
        storeIncomingPicture(picture);
    else
        AuxDialogs::showError(UnableToPaste, reason);
    return true;
}

bool MaskWindow::_FileImport_Action()
{
    gui::FileRequest request;
    request.title = QStringLiteral("Import");
    const QString path = gui::dialogs().openFile(request);
    if (path.isEmpty())
        return true;
    QString reason;
    const PicturePtr picture = openPictureFile(path, &reason, nullptr, Transparency::OverWhite);
    if (!picture) {
        AuxDialogs::showError(UnableToOpen, reason);
        return true;
    }
    bool autoScale = false;
    if (!setIconImage(picture, autoScale, true))
        return true;
    if (autoScale)
        autoScaleIcons();
    makeDirty(true);
    return true;
}

bool MaskWindow::_EditCut_Action()
{
    if (!currentIconHasPicture())
        return true;
    saveUndo(-1);
    copyPictureToClipboard();
    getCurrentIcon()->setImage(nullptr);
    update();
    makeDirty(true);
    return true;
}

bool MaskWindow::_EditClear_Action()
{
    if (!currentIconHasPicture())
        return true;
    gui::WaitCursor::Scope wait;
    saveUndo(-1);
    getCurrentIcon()->setImage(nullptr);
    update();
    makeDirty(true);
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
    saveUndo(-1);
    autoScaleIcons();
    if (getCurrentIconIndex() + 1 < static_cast<std::int32_t>(images.size()))
        makeDirty(true);
    return true;
}

bool MaskWindow::_ImageResetImage_Action()
{
    if (!currentIconHasPicture())
        return true;
    if (!AuxDialogs::showChoice(QStringLiteral("Are you sure want to reset the image?"), QString(),
                                QStringLiteral("Reset")))
        return true;
    gui::WaitCursor::Scope wait;
    getCurrentIcon()->reset();
    update();
    setDefaults();
    makeDirty(true);
    return true;
}

bool MaskWindow::_ImageResetAllImages_Action()
{
    if (!AuxDialogs::showChoice(QStringLiteral("Are you sure want to reset all the images?"), QString(),
                                QStringLiteral("Reset All")))
        return true;
    gui::WaitCursor::Scope wait;
    for (const auto& item : images)
        item->reset();
    setDefaults();
    update();
    makeDirty(true);
    return true;
}
