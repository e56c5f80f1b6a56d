#include "document/MaskWindow.h"

#include "platform/gui/PictureImage.h"

#include <QClipboard>
#include <QGuiApplication>

// Copies of the current icon on the clipboard. All three put the icon's export picture, its
// preview with its mask, as a picture with straight alpha.

void MaskWindow::copyPictureToClipboard()
{
    const ImageItem* icon = getCurrentIcon();
    if (!icon || !icon->hasData())
        return;
    if (const PicturePtr& preview = icon->preview())
        QGuiApplication::clipboard()->setImage(gui::toQImage(*preview));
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
