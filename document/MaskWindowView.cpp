#include "document/MaskWindow.h"

#include "controls/ControlSetup.h"
#include "controls/SegmentedControl.h"
#include "imaging/IconCanvas.h"

#include <QComboBox>
#include <QFileInfo>

// What the canvas shows: the icon size, the view (image, mask, preview), the scroll bars and
// the preview background.

using namespace ControlSetup;

void MaskWindow::loadSizePopup()
{
    QStringList rows;
    for (const auto& item : images)
        rows << QString::number(item->width()) + QStringLiteral(" x ") + QString::number(item->height());
    fillPopup(m_sizePopup, rows);
    m_sizePopup->setCurrentIndex(0);
}

void MaskWindow::SizePopup_Change()
{
    const int index = m_sizePopup->currentIndex();
    if (index >= 0)
        selectIcon(index);
}

void MaskWindow::IconSelect_Action(int) {}

void MaskWindow::ModeSegment_Open()
{
    m_modeSegment->setSelected(0, true);
}

void MaskWindow::ModeSegment_Action(int) {}

void MaskWindow::VImageScrollBar_ValueChanged() {}

void MaskWindow::HImageScrollbar_ValueChanged() {}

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
    m_imageCanvas->currentPreviewBackground = m_host.loadPreviewPicture(index);
    update();
}
