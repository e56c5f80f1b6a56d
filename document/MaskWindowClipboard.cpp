#include "document/MaskWindow.h"

#include "platform/gui/PictureImage.h"

#include <QClipboard>
#include <QGuiApplication>

// Copies of the current icon on the clipboard. All three put the icon's export picture, its
// preview with its mask, as a picture with straight alpha.

void MaskWindow::copyPictureToClipboard()
{
    ImageItem* icon = getCurrentIcon();
    if (!icon || !icon->hasData())
        return;
    // The icon's export picture: its preview brought up to date with the current settings, so
    // a copy right after a settings change carries the new mask.
    if (const PicturePtr picture = combinePictureAndMask(*icon))
        QGuiApplication::clipboard()->setImage(gui::toQImage(*picture));
}

bool MaskWindow::_CopyImageandMask_Action()
{
    copyPictureToClipboard();
    return true;
}

bool MaskWindow::_CopyImage_Action()
{
    copyPictureToClipboard();
    return true;
}

bool MaskWindow::_CopyMask_Action()
{
    copyPictureToClipboard();
    return true;
}
