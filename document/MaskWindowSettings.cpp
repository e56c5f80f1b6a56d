#include "document/MaskWindow.h"

#include "controls/ControlSetup.h"
#include "imaging/IconCanvas.h"
#include "imaging/MaskSettings.h"
#include "platform/gui/WaitCursor.h"
#include "shell/ApplicationPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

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

void MaskWindow::TransparencyGroupbox_Open() {}

void MaskWindow::ConverterPopup_Open()
{
    lastConverterIndex = m_converterPopup->currentIndex();
}

void MaskWindow::ConverterPopup_Change()
{
    gui::WaitCursor::Scope wait;
    lastConverterIndex = m_converterPopup->currentIndex();
    selectConverter(lastConverterIndex);
    markImagesDirty();
    makeDirty(true);
    update();
}

void MaskWindow::EdgeDepthPopup_Change()
{
    gui::WaitCursor::Scope wait;
    m_imageCanvas->currentDepthSetting = m_edgeDepthPopup->currentIndex();
    markImagesDirty();
    makeDirty(true);
    update();
}

void MaskWindow::FillCheckBox_Action()
{
    gui::WaitCursor::Scope wait;
    m_imageCanvas->currentFillSetting = m_fillCheckBox->isChecked();
    markImagesDirty();
    makeDirty(true);
    update();
}

void MaskWindow::TransparencySlider_ValueChanged()
{
    const int value = m_transparencySlider->value();
    m_transparencyField->setText(percentText(value));
    m_imageCanvas->currentTransparency = value;
    makeDirty(true);
}

void MaskWindow::TransparencyResetButton_Action() {}

void MaskWindow::TransparencySlider_MouseDown() {}

void MaskWindow::TransparencySlider_MouseUp() {}
