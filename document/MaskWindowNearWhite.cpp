#include "document/MaskWindow.h"

#include "canvas/IconCanvas.h"
#include "controls/SelectColorButton.h"
#include "platform/gui/Timer.h"
#include "platform/gui/WaitCursor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

// The near-white tool: shows or flashes the pixels close to white in a colour of their own and
// turns them into pure white. It works on the icon on show; the near-white picture is only ever
// shown in the Image view.

namespace {

// The up arrow's bound, the threshold slider's maximum.
constexpr int MaximumThreshold = 255;

} // namespace

void MaskWindow::drawFlashImage(bool on)
{
    if (displaySegment != DisplayMode::Image)
        return;
    m_imageCanvas->setImageType(on && m_showCheckbox->isChecked() ? ImageItem::ImageType::flash
                                                                  : ImageItem::ImageType::image);
}

void MaskWindow::rebuildFlashImage()
{
    if (const std::optional<std::size_t> index = m_document.currentIndex())
        m_document.createFlashImage(*index, m_thresholdSlider->value(), flashColor);
}

void MaskWindow::ShowCheckbox_Action()
{
    const bool show = m_showCheckbox->isChecked();
    if (show)
        rebuildFlashImage();
    drawFlashImage(show);
    // Turning Show off leaves Flash as it is, and its timer running.
    m_flashCheckbox->setEnabled(show);
    m_nearWhiteThresholdGroupbox->setEnabled(show);
    m_nearWhiteColorLabel->setEnabled(show);
    m_nearWhiteColorButton->setEnabled(show);
    m_convertButton->setEnabled(show && m_thresholdSlider->value() < m_thresholdSlider->maximum());
}

void MaskWindow::FlashCheckbox_Action()
{
    m_flashTimer->setMode(m_flashCheckbox->isChecked() ? Gui::Timer::Mode::Multiple : Gui::Timer::Mode::Off);
    drawFlashImage(true);
}

void MaskWindow::FlashTimer_Action()
{
    drawFlashImage(flash);
    flash = !flash;
}

void MaskWindow::ThresholdSlider_ValueChanged()
{
    const int value = m_thresholdSlider->value();
    m_thresholdValue->setText(QString::number(value));
    m_thresholdValue->repaint();
    if (m_showCheckbox->isChecked()) {
        rebuildFlashImage();
        drawFlashImage(true);
        m_convertButton->setEnabled(value < m_thresholdSlider->maximum());
    }
}

void MaskWindow::ThresholdUpDownArrows_Down()
{
    const int value = m_thresholdSlider->value() - 1;
    if (value >= 0)
        m_thresholdSlider->setValue(value);
}

void MaskWindow::ThresholdUpDownArrows_Up()
{
    const int value = m_thresholdSlider->value() + 1;
    if (value <= MaximumThreshold)
        m_thresholdSlider->setValue(value);
}

void MaskWindow::NearWhiteColorButton_ColorChanged(Color c)
{
    // The window's own colour: the preference stays as it is.
    flashColor = c;
    rebuildFlashImage();
    drawFlashImage(true);
}

void MaskWindow::ConvertButton_Action()
{
    Gui::WaitCursor::Scope wait;
    // The icon's first picture stays kept, so Reset Image brings the near-white pixels back.
    // No undo snapshot is taken: Undo goes back to the last snapshot before this.
    if (const std::optional<std::size_t> index = m_document.currentIndex())
        m_document.convertNearWhite(*index, m_thresholdSlider->value());
    m_convertButton->setEnabled(false);
    m_thresholdSlider->setValue(m_thresholdSlider->maximum());
    if (m_imageCanvas->currentImageType() == ImageItem::ImageType::flash)
        m_imageCanvas->setImageType(ImageItem::ImageType::image);
}
