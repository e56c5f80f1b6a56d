#include "document/MaskWindow.h"

#include <QLabel>
#include <QSlider>

// The near-white tool: shows or flashes the pixels close to white in a colour of their own and
// turns them into pure white.

void MaskWindow::NearWhiteColorButton_ColorChanged(Color) {}

void MaskWindow::FlashCheckbox_Action() {}

void MaskWindow::ShowCheckbox_Action() {}

void MaskWindow::ThresholdUpDownArrows_Down() {}

void MaskWindow::ThresholdUpDownArrows_Up() {}

void MaskWindow::ThresholdSlider_ValueChanged()
{
    m_thresholdValue->setText(QString::number(m_thresholdSlider->value()));
}

void MaskWindow::ConvertButton_Action() {}

void MaskWindow::FlashTimer_Action() {}
