#include "document/MaskWindow.h"

#include "canvas/IconCanvas.h"
#include "controls/ControlSetup.h"
#include "controls/SegmentedControl.h"

#include <QComboBox>
#include <QFileInfo>
#include <QScrollBar>

// What the canvas shows: the icon size, the view (image, mask, preview), the scroll bars and
// the preview background. None of it changes the document.

using namespace ControlSetup;

void MaskWindow::loadSizePopup()
{
    QStringList rows;
    for (const ImageItem& item : m_document.icons())
        rows << QString::number(item.width()) + QStringLiteral(" x ") + QString::number(item.height());
    fillPopup(m_sizePopup, rows);
    m_sizePopup->setCurrentIndex(0);
}

void MaskWindow::SizePopup_Change()
{
    const int index = m_sizePopup->currentIndex();
    if (index >= 0)
        selectIcon(index);
}

void MaskWindow::IconSelect_Action(int itemIndex)
{
    const std::int32_t last = IconCount - 1;
    std::int32_t i = getCurrentIconIndex();
    if (itemIndex != 0) {
        if (++i > last)
            i = 0;
    } else if (--i < 0) {
        i = last;
    }
    selectIcon(i);
    // The pop-up shows the new size; its change handler selects the same icon again.
    m_sizePopup->setCurrentIndex(i);
}

void MaskWindow::ModeSegment_Open()
{
    m_modeSegment->setSelected(0, true);
}

void MaskWindow::ModeSegment_Action(int itemIndex)
{
    // The three views show the image, the mask and the preview; the near-white picture is the
    // near-white tool's to show.
    switch (itemIndex) {
    case 0:
        m_imageCanvas->setImageType(ImageItem::ImageType::image);
        displaySegment = DisplayMode::Image;
        break;
    case 1:
        m_imageCanvas->setImageType(ImageItem::ImageType::mask);
        displaySegment = DisplayMode::Mask;
        break;
    case 2:
        m_imageCanvas->setImageType(ImageItem::ImageType::preview);
        displaySegment = DisplayMode::Preview;
        break;
    default:
        break;
    }
}

void MaskWindow::VImageScrollBar_ValueChanged()
{
    m_imageCanvas->VScroll(m_vImageScrollBar->value());
}

void MaskWindow::HImageScrollbar_ValueChanged()
{
    m_imageCanvas->HScroll(m_hImageScrollbar->value());
}

void MaskWindow::populateBackgroundMenu(QComboBox* menu, const QStringList& files)
{
    QStringList rows;
    for (const QString& file : files)
        rows << QFileInfo(file).fileName();
    fillPopup(menu, rows);
}

void MaskWindow::PreviewPopupMenu_Change()
{
    const int index = m_previewPopupMenu->currentIndex();
    if (index < 0)
        return;
    // Read afresh at every choice. A file that no longer reads as a picture gives no
    // background: the preview lies on the plain ground, as with no background at all.
    m_imageCanvas->setPreviewBackground(m_host.loadPreviewPicture(index));
}
