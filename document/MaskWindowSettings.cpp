#include "document/MaskWindow.h"

#include "controls/ControlSetup.h"
#include "model/SliderDrag.h"
#include "platform/gui/WaitCursor.h"
#include "shell/ApplicationPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include <optional>

using ControlSetup::percentText;

// The mask settings panel: the converter, the edge depth, fill interior pixels and the edge
// transparency. The values live in the document; the controls show them whenever the document
// announces new settings, and their change handlers carry every change, from the user or from
// code, to the document.

MaskWindow::SettingsControls::SettingsControls(MaskWindow& window) : m_window(window)
{
    m_window.m_document.addObserver(*this);
}

MaskWindow::SettingsControls::~SettingsControls()
{
    m_window.m_document.removeObserver(*this);
}

void MaskWindow::SettingsControls::documentChanged(const DocumentChange& change)
{
    if (change.settings)
        m_window.showSettings();
}

void MaskWindow::setDefaults()
{
    const SettingsState defaults = m_host.preferences().defaultMaskSettings();
    m_converterPopup->setCurrentIndex(defaults.converter);
    m_fillCheckBox->setChecked(defaults.fill);
    m_edgeDepthPopup->setCurrentIndex(defaults.depth);
    m_transparencySlider->setValue(defaults.transparency);
    m_thresholdSlider->setValue(m_thresholdSlider->maximum());
}

void MaskWindow::showSettings()
{
    const SettingsState& settings = m_document.settings();
    m_transparencySlider->setValue(settings.transparency);
    m_edgeDepthPopup->setCurrentIndex(settings.depth);
    m_converterPopup->setCurrentIndex(settings.converter);
    m_fillCheckBox->setChecked(settings.fill);
}

void MaskWindow::changeSettings(QWidget* control, const SettingsState& next)
{
    control->repaint();
    Gui::WaitCursor::Scope wait;
    m_document.changeSettings(next);
}

// ---- The controls' handlers ---------------------------------------------------------------

void MaskWindow::TransparencyGroupbox_Open() {}

// The document holds the converter; the pop-up shows it once the window has opened.
void MaskWindow::ConverterPopup_Open() {}

void MaskWindow::ConverterPopup_Change()
{
    SettingsState next = m_document.settings();
    next.converter = m_converterPopup->currentIndex();
    changeSettings(m_converterPopup, next);
}

void MaskWindow::EdgeDepthPopup_Change()
{
    SettingsState next = m_document.settings();
    next.depth = m_edgeDepthPopup->currentIndex();
    changeSettings(m_edgeDepthPopup, next);
}

void MaskWindow::FillCheckBox_Action()
{
    SettingsState next = m_document.settings();
    next.fill = m_fillCheckBox->isChecked();
    changeSettings(m_fillCheckBox, next);
}

bool MaskWindow::TransparencySlider_MouseDown(int, int)
{
    m_document.beginTransparencyEdit();
    return true;
}

void MaskWindow::TransparencySlider_MouseDrag(int x, int)
{
    m_transparencySlider->setValue(SliderDrag::valueAt(x, m_transparencySlider->minimum(),
                                                       m_transparencySlider->maximum(), m_transparencySlider->width()));
}

void MaskWindow::TransparencySlider_MouseUp(int, int)
{
    Gui::WaitCursor::Scope wait;
    m_document.commitTransparencyEdit();
}

void MaskWindow::TransparencySlider_Step()
{
    // The slider's position has moved, its value not yet.
    if (!m_transparencySlider->isSliderDown() &&
        m_transparencySlider->sliderPosition() != m_transparencySlider->value())
        m_document.beginTransparencyEdit();
}

void MaskWindow::TransparencySlider_ValueChanged()
{
    const int value = m_transparencySlider->value();
    m_transparencyField->setText(percentText(value));
    // A drag recomputes once, at its release.
    if (m_transparencySlider->isSliderDown()) {
        m_document.moveTransparency(value);
        return;
    }
    // Inside a command that already shows the wait cursor, the command resets it.
    std::optional<Gui::WaitCursor::Scope> wait;
    if (!Gui::WaitCursor::isSet())
        wait.emplace();
    m_document.moveTransparency(value);
    m_document.commitTransparencyEdit();
}

void MaskWindow::TransparencyResetButton_Action()
{
    // The slider shows the default, and its label with it, as the document announces it.
    Gui::WaitCursor::Scope wait;
    m_document.resetTransparency();
}
