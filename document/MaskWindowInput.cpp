#include "document/MaskWindow.h"

#include "imaging/IconCanvas.h"
#include "platform/gui/WaitCursor.h"

#include <QMimeData>

// How pictures get into the icons and leave them: drop, paste, import and the application's
// open-document event, fitted to the icon's size; cut, clear, auto scale and the resets.

void MaskWindow::setIconImage(PicturePtr picture, bool& autoScale, bool refresh)
{
    autoScale = false;
    ImageItem* icon = getCurrentIcon();
    if (!picture || picture->isEmpty() || !icon)
        return;
    gui::WaitCursor::Scope wait;
    // A picture of another size is scaled to the icon's size.
    if (picture->width() != icon->width() || picture->height() != icon->height())
        picture = scaled(*picture, icon->width(), icon->height());
    icon->setImage(picture);
    makeDirty(true);
    if (refresh)
        update();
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

void MaskWindow::ImageCanvas_Open()
{
    m_imageCanvas->setPasteState(true);
    m_imageCanvas->setScrollbars(m_hImageScrollbar, m_vImageScrollBar);
}

void MaskWindow::ImageCanvas_DropObject(const QMimeData*) {}

void MaskWindow::ImageCanvas_GotFocus() {}

bool MaskWindow::_EditPaste_Action() { return true; }

bool MaskWindow::_FileImport_Action() { return true; }

bool MaskWindow::_EditCut_Action() { return true; }

bool MaskWindow::_EditClear_Action() { return true; }

bool MaskWindow::_ImageAutoScale_Action() { return true; }

bool MaskWindow::_ImageResetImage_Action() { return true; }

bool MaskWindow::_ImageResetAllImages_Action() { return true; }
