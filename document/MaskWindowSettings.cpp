#include "document/MaskWindow.h"

#include "canvas/IconCanvas.h"
#include "controls/ControlSetup.h"
#include "imaging/MaskSettings.h"
#include "model/SliderDrag.h"
#include "platform/base/Rounding.h"
#include "platform/gui/WaitCursor.h"
#include "shell/ApplicationPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include <optional>

using ControlSetup::percentText;

// The mask settings panel: the converter, the edge depth, fill interior pixels and the edge
// transparency. The values live on the canvas; the controls show them, and their change
// handlers carry every change, from the user or from code, to the canvas.

void MaskWindow::setDefaults()
{
    const SettingsState defaults = m_host.preferences().defaultMaskSettings();
    m_converterPopup->setCurrentIndex(defaults.converter);
    m_fillCheckBox->setChecked(defaults.fill);
    m_edgeDepthPopup->setCurrentIndex(defaults.depth);
    m_transparencySlider->setValue(defaults.transparency);
    m_thresholdSlider->setValue(m_thresholdSlider->maximum());
}

void MaskWindow::takeSettingsFromControls()
{
    lastConverterIndex = m_converterPopup->currentIndex();
    selectConverter(lastConverterIndex);
    m_imageCanvas->currentDepthSetting = m_edgeDepthPopup->currentIndex();
    m_imageCanvas->currentFillSetting = m_fillCheckBox->isChecked();
    m_imageCanvas->currentTransparency = m_transparencySlider->value();
    m_transparencyField->setText(percentText(m_transparencySlider->value()));
    markImagesDirty();
}

void MaskWindow::selectConverter(std::int32_t index)
{
    if (MaskSettings::ConverterRange.contains(index))
        m_imageCanvas->currentConverter = static_cast<Converter::ConverterType>(index);
}

// ---- What undo reads and restores ---------------------------------------------------------

std::int32_t MaskWindow::getTransparency() const
{
    return m_imageCanvas->currentTransparency;
}

void MaskWindow::setTransparency(std::int32_t value)
{
    m_imageCanvas->currentTransparency = value;
    m_transparencySlider->setValue(value);
}

void MaskWindow::setCurrentDepthSetting(std::int32_t value)
{
    m_imageCanvas->currentDepthSetting = value;
    m_edgeDepthPopup->setCurrentIndex(value);
}

void MaskWindow::setConverter(std::int32_t index)
{
    selectConverter(index);
    m_converterPopup->setCurrentIndex(index);
}

bool MaskWindow::getFill() const
{
    return m_imageCanvas->currentFillSetting;
}

void MaskWindow::setFill(bool value)
{
    m_imageCanvas->currentFillSetting = value;
    m_fillCheckBox->setChecked(value);
}

SettingsState MaskWindow::currentSettings() const
{
    return {getFill(), getLastConverterIndex(), getCurrentDepthSetting(), getTransparency()};
}

// ---- The controls' handlers ---------------------------------------------------------------

void MaskWindow::TransparencyGroupbox_Open() {}

void MaskWindow::ConverterPopup_Open()
{
    lastConverterIndex = m_converterPopup->currentIndex();
}

void MaskWindow::ConverterPopup_Change()
{
    m_converterPopup->repaint();
    gui::WaitCursor::Scope wait;
    saveUndo(-1);
    lastConverterIndex = m_converterPopup->currentIndex();
    selectConverter(lastConverterIndex);
    markImagesDirty();
    makeDirty(true);
    update();
}

void MaskWindow::EdgeDepthPopup_Change()
{
    m_edgeDepthPopup->repaint();
    gui::WaitCursor::Scope wait;
    saveUndo(-1);
    m_imageCanvas->currentDepthSetting = m_edgeDepthPopup->currentIndex();
    markImagesDirty();
    makeDirty(true);
    update();
}

void MaskWindow::FillCheckBox_Action()
{
    m_fillCheckBox->repaint();
    gui::WaitCursor::Scope wait;
    saveUndo(-1);
    m_imageCanvas->currentFillSetting = m_fillCheckBox->isChecked();
    markImagesDirty();
    makeDirty(true);
    update();
}

bool MaskWindow::TransparencySlider_MouseDown(int, int)
{
    startingTransparency = m_transparencySlider->value();
    return true;
}

void MaskWindow::TransparencySlider_MouseDrag(int x, int)
{
    m_transparencySlider->setValue(SliderDrag::valueAt(x, m_transparencySlider->minimum(),
                                                       m_transparencySlider->maximum(),
                                                       m_transparencySlider->width()));
}

void MaskWindow::TransparencySlider_MouseUp(int, int)
{
    const int value = m_transparencySlider->value();
    if (value == startingTransparency)
        return;
    gui::WaitCursor::Scope wait;
    saveUndo(startingTransparency);
    m_imageCanvas->currentTransparency = value;
    markImagesDirty();
    makeDirty(true);
    update();
}

void MaskWindow::TransparencySlider_Step()
{
    // The slider's position has moved, its value not yet.
    if (!m_transparencySlider->isSliderDown() && m_transparencySlider->sliderPosition() != m_transparencySlider->value())
        saveUndo(m_transparencySlider->value());
}

void MaskWindow::TransparencySlider_ValueChanged()
{
    const int value = m_transparencySlider->value();
    m_transparencyField->setText(percentText(value));
    m_imageCanvas->currentTransparency = value;
    makeDirty(true);
    if (m_transparencySlider->isSliderDown())
        return; // a drag recomputes once, at its release
    // Inside a command that already shows the wait cursor, the command resets it.
    std::optional<gui::WaitCursor::Scope> wait;
    if (!gui::WaitCursor::isSet())
        wait.emplace();
    markImagesDirty();
    update();
}

void MaskWindow::TransparencyResetButton_Action()
{
    gui::WaitCursor::Scope wait;
    saveUndo(-1);
    m_transparencySlider->setValue(
        toInt32((static_cast<double>(m_transparencySlider->maximum()) - m_transparencySlider->minimum()) / 2));
    m_imageCanvas->currentTransparency = MaskSettings::TransparencyRange.defaultValue;
    markImagesDirty();
    makeDirty(true);
    update();
}
