#include "document/MaskWindow.h"

#include "platform/gui/PictureFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

// Copies of the current icon on the clipboard. All three put the icon's export picture, its
// preview with its mask, as a picture with straight alpha for other programs, and the icon's
// own picture in the program's format, which Paste takes first: pasted back into an icon of
// its size, a copy is the same picture and gives the same mask.

void MaskWindow::copyPictureToClipboard()
{
    const ImageItem* icon = getCurrentIcon();
    if (!icon || !icon->hasData())
        return;
    // The icon's export picture: its preview brought up to date with the current settings, so
    // a copy right after a settings change carries the new mask.
    if (const PicturePtr picture = m_document.exportPicture(static_cast<std::size_t>(icon->index()))) {
        auto* data = new QMimeData;
        setIconPictureData(*data, *picture, *icon->image());
        QGuiApplication::clipboard()->setMimeData(data);
    }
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
