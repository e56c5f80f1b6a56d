/*
 * Lets the user edit stored preferences through controls that hold the working copy: nothing
 * reaches ApplicationPreferences until Save. The constructor builds the controls and then loads
 * the stored values into them. Signals keep dependent controls in step, the percent text with the
 * slider and the two import check boxes with the radio buttons. SaveButton_Action reads the
 * controls back and writes them one by one. Beside this, m_pageControls remembers each page
 * control's place in the dialog, so that the event filter can put it back when the tab panel moves
 * its pages.
 */
#include "windows/PreferencesWindow.h"

#include "controls/ControlSetup.h"
#include "controls/SelectColorButton.h"
#include "imaging/MaskSettings.h"
#include "platform/base/Rounding.h"
#include "shell/ApplicationPreferences.h"
#include "shell/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>

using namespace ControlSetup;

// Event_Open comes last because it writes into the controls that CreateControls makes. It runs
// only here, not at each show, so a dialog shown a second time still has whatever was left in its
// controls.
PreferencesWindow::PreferencesWindow(ApplicationPreferences& preferences, QWidget* parent)
    : QDialog(parent)
    , m_preferences(preferences)
{
    Layout();
    CreateControls();
    Event_Open();
}

PreferencesWindow::~PreferencesWindow() = default;

void PreferencesWindow::Layout()
{
    setWindowTitle(QStringLiteral("Preferences"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ContentWidth, ContentHeight);
}

void PreferencesWindow::CreateControls()
{
    _CreateControls0();
}

// The control becomes a child of page, so its geometry counts from the page's corner; taking the
// page's place in the dialog from rect converts it. With a page at (22, 40), a rect at (250, 88)
// gives (228, 48). The page must already sit inside the dialog, since mapTo needs an ancestor. The
// unconverted rect is remembered for placePageControls; the page owns the control.
template <class T>
T* PreferencesWindow::onPage(QWidget* page, const char* name, const QRect& rect)
{
    auto* control = new T(page);
    control->setObjectName(QString::fromLatin1(name));
    m_pageControls.emplace_back(control, rect);
    control->setGeometry(rect.translated(-page->mapTo(this, QPoint(0, 0))));
    return control;
}

void PreferencesWindow::placePageControls()
{
    // Starts from the remembered dialog rects each time, never from the present geometry, so
    // repeated calls do not add up. The parent is the page given to onPage.
    for (const auto& [control, rect] : m_pageControls)
        control->setGeometry(rect.translated(-control->parentWidget()->mapTo(this, QPoint(0, 0))));
}

bool PreferencesWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The tab panel lays its pages out when it is shown or resized; the pages' controls keep
    // their places in the dialog.
    if (watched == m_pageStack && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placePageControls();
    // Handing the event on rather than returning true lets the stack still receive it. Qt sends
    // Move and Resize after the geometry has changed, so the places above are worked out from the
    // new position.
    return QDialog::eventFilter(watched, event);
}

void PreferencesWindow::_CreateControls0()
{
    // Beneath every other control.
    m_preferencesPanel = place<QTabWidget>(this, this, "preferencesPanel", {20, 14, 393, 230});
    // The pages start without a parent; addTab hands them to the tab panel. That has to happen
    // before the first onPage call, which maps from the page to the dialog.
    auto* general = new QWidget;
    auto* settings = new QWidget;
    auto* import = new QWidget;
    m_preferencesPanel->addTab(general, QStringLiteral("General"));
    m_preferencesPanel->addTab(settings, QStringLiteral("Settings"));
    m_preferencesPanel->addTab(import, QStringLiteral("Import"));
    m_preferencesPanel->setCurrentIndex(0);
    // The stack is the tab widget's own inner widget that holds the pages. It is watched because
    // the pages move with it while the dialog itself keeps its size.
    m_pageStack = m_preferencesPanel->findChild<QStackedWidget*>();
    if (m_pageStack)
        m_pageStack->installEventFilter(this);

    m_fillCheckbox = onPage<QCheckBox>(settings, "FillCheckbox", {250, 88, 127, 20});
    m_fillCheckbox->setText(QStringLiteral("Fill interior pixels"));
    setTextSize12(m_fillCheckbox);

    m_converterPopup = onPage<QComboBox>(settings, "ConverterPopup", {108, 56, 272, 20});
    addConverterRows(m_converterPopup);
    m_converterPopup->setCurrentIndex(0);
    setTextSize12(m_converterPopup);

    m_converterLabel = onPage<QLabel>(settings, "ConverterLabel", {40, 56, 65, 20});
    m_converterLabel->setText(QStringLiteral("Converter:"));
    m_converterLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextSize12(m_converterLabel);

    m_edgeDepthPopup = onPage<QComboBox>(settings, "EdgeDepthPopup", {117, 87, 80, 20});
    addEdgeDepthRows(m_edgeDepthPopup);
    m_edgeDepthPopup->setCurrentIndex(0);
    setTextSize12(m_edgeDepthPopup);

    m_edgeDepthLabel = onPage<QLabel>(settings, "EdgeDepthLabel", {40, 88, 76, 20});
    m_edgeDepthLabel->setText(QStringLiteral("Edge depth:"));
    m_edgeDepthLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextSize12(m_edgeDepthLabel);

    m_centerImageCheckbox = onPage<QCheckBox>(import, "CenterImageCheckbox", {98, 210, 107, 20});
    m_centerImageCheckbox->setText(QStringLiteral("Center image"));
    m_centerImageCheckbox->setChecked(true);
    m_centerImageCheckbox->setEnabled(false);
    setTextSize12(m_centerImageCheckbox);

    m_autoScaleCheckbox = onPage<QCheckBox>(general, "AutoScaleCheckbox", {38, 57, 362, 20});
    m_autoScaleCheckbox->setText(QStringLiteral("Automatically create smaller icons"));
    setTextSize12(m_autoScaleCheckbox);

    // The group box only frames the three controls after it, which lie on the page.
    m_transparencyGroupbox = onPage<QGroupBox>(settings, "TransparencyGroupbox", {32, 120, 369, 59});
    // Made before the controls it frames: Qt stacks later siblings on top, and a frame made after
    // them would cover them and take their mouse presses.
    m_transparencyGroupbox->setTitle(QStringLiteral("Edge Transparency"));
    setTextSize12(m_transparencyGroupbox);

    m_transparencyResetButton = onPage<QPushButton>(settings, "TransparencyResetButton", {314, 148, 60, 22});
    m_transparencyResetButton->setText(QStringLiteral("Reset"));
    m_transparencyResetButton->setFocusPolicy(Qt::NoFocus);
    // Push buttons in a QDialog are auto-default unless told otherwise. Switching that off here
    // and on Cancel keeps the Return key for Save.
    m_transparencyResetButton->setAutoDefault(false);
    setTextSize12(m_transparencyResetButton);
    connect(m_transparencyResetButton, &QPushButton::clicked, this, [this] { TransparencyResetButton_Action(); });

    m_transparencyField = onPage<QLabel>(settings, "TransparencyField", {46, 148, 38, 20});
    // Filled by hand from the default that setupSlider gets as well, because the slider's signal
    // is connected only afterwards. If the stored value equals the slider's value, setValue in
    // Event_Open emits nothing and this text stays.
    m_transparencyField->setText(percentText(MaskSettings::TransparencyRange.defaultValue));
    m_transparencyField->setAlignment(Qt::AlignCenter);
    setTextSize12(m_transparencyField);

    m_transparencySlider = onPage<QSlider>(settings, "TransparencySlider", {96, 153, 202, 15});
    setupSlider(m_transparencySlider, MaskSettings::TransparencyRange.first, MaskSettings::TransparencyRange.last,
                MaskSettings::TransparencyRange.defaultValue, 10);
    connect(m_transparencySlider, &QSlider::valueChanged, this, [this] { TransparencySlider_ValueChanged(); });

    m_skipAutoScaleWarningCheckbox = onPage<QCheckBox>(general, "SkipAutoScaleWarningCheckbox", {38, 89, 229, 20});
    m_skipAutoScaleWarningCheckbox->setText(QStringLiteral("Skip \"Auto Scale\" warning dialog"));

    // The two radio buttons share their page and so form one group. Each acts when it turns
    // on; turning the other one off is part of that.
    m_alwaysAskRadioButton = onPage<QRadioButton>(import, "AlwaysAskRadioButton", {65, 114, 173, 20});
    m_alwaysAskRadioButton->setText(QStringLiteral("Always ask for settings"));
    // Turned on before the connection is made, so AlwaysAskRadioButton_Action does not run now:
    // m_scaleImageCheckbox is still null here. The two import check boxes are disabled by hand
    // instead, to match this state.
    m_alwaysAskRadioButton->setChecked(true);
    connect(m_alwaysAskRadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            AlwaysAskRadioButton_Action();
    });

    m_useRadioButton = onPage<QRadioButton>(import, "UseRadioButton", {65, 146, 291, 20});
    m_useRadioButton->setText(QStringLiteral("Automatically convert using these settings"));
    connect(m_useRadioButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            UseRadioButton_Action();
    });

    m_scaleImageCheckbox = onPage<QCheckBox>(import, "ScaleImageCheckbox", {98, 178, 94, 20});
    m_scaleImageCheckbox->setText(QStringLiteral("Scale image"));
    m_scaleImageCheckbox->setChecked(true);
    m_scaleImageCheckbox->setEnabled(false);
    setTextSize12(m_scaleImageCheckbox);

    m_oversizeLabel = onPage<QLabel>(import, "OversizeLabel", {65, 66, 304, 36});
    m_oversizeLabel->setText(
        QStringLiteral("When importing an image that is not the correct size, Quillary should..."));
    m_oversizeLabel->setWordWrap(true);
    m_oversizeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextSize12(m_oversizeLabel);

    m_nearWhiteColorLabel = onPage<QLabel>(settings, "NearWhiteColorLabel", {32, 198, 147, 20});
    m_nearWhiteColorLabel->setText(QStringLiteral("Near white pixel color:"));
    m_nearWhiteColorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_nearWhiteColorButton = onPage<SelectColorButton>(settings, "NearWhiteColorButton", {191, 198, 38, 20});
    m_nearWhiteColorButton->setFocusPolicy(Qt::NoFocus);

    m_cancelButton = place<QPushButton>(this, this, "CancelButton", {263, 257, 69, 20});
    m_cancelButton->setText(QStringLiteral("Cancel"));
    m_cancelButton->setAutoDefault(false);
    setTextSize12(m_cancelButton);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { CancelButton_Action(); });

    m_saveButton = place<QPushButton>(this, this, "SaveButton", {344, 257, 69, 20});
    m_saveButton->setText(QStringLiteral("Save"));
    m_saveButton->setAutoDefault(true);
    m_saveButton->setDefault(true);
    setTextSize12(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { SaveButton_Action(); });
}

void PreferencesWindow::Event_Open()
{
    // The mask settings as the controls can show them: a stored value outside its range gives
    // the setting's default, so Save never stores a row that does not exist.
    const SettingsState mask = m_preferences.defaultMaskSettings();
    m_converterPopup->setCurrentIndex(mask.converter);
    m_edgeDepthPopup->setCurrentIndex(mask.depth);
    m_fillCheckbox->setChecked(mask.fill);
    m_autoScaleCheckbox->setChecked(m_preferences.getAutoScalePref());
    // Turning the checked radio button off does nothing: the other one is turned on instead.
    if (m_preferences.getOversizeAlwaysAskPref())
        m_alwaysAskRadioButton->setChecked(true);
    else
        m_useRadioButton->setChecked(true);
    // If the stored choice is to ask, the radio button was already on, no signal came and both
    // boxes are still disabled as built; otherwise UseRadioButton_Action has just enabled them.
    // setChecked works either way.
    m_centerImageCheckbox->setChecked(m_preferences.getOversizeCenterImagePref());
    m_scaleImageCheckbox->setChecked(m_preferences.getOversizeScaleImagePref());
    m_transparencySlider->setValue(mask.transparency);
    m_skipAutoScaleWarningCheckbox->setChecked(m_preferences.getSkipAutoScalingPref());
    m_nearWhiteColorButton->setColor(m_preferences.getNearWhiteColorPref());
}

void PreferencesWindow::TransparencySlider_ValueChanged()
{
    m_transparencyField->setText(percentText(m_transparencySlider->value()));
}

void PreferencesWindow::TransparencyResetButton_Action()
{
    m_transparencySlider->setValue(toInt32((m_transparencySlider->maximum() - m_transparencySlider->minimum()) / 2.0));
}

void PreferencesWindow::AlwaysAskRadioButton_Action()
{
    m_scaleImageCheckbox->setEnabled(false);
    m_centerImageCheckbox->setEnabled(false);
}

void PreferencesWindow::UseRadioButton_Action()
{
    m_scaleImageCheckbox->setEnabled(true);
    m_centerImageCheckbox->setEnabled(true);
}

void PreferencesWindow::CancelButton_Action()
{
    // The controls are read back only in SaveButton_Action, so hiding the dialog is enough to keep
    // the edits out of the preferences.
    reject();
}

void PreferencesWindow::SaveButton_Action()
{
    // Each setter keeps its value for this run and saves the whole store. When the store
    // cannot be written the remaining values are still taken, so the program goes on with
    // all of the user's choices; the first reason is kept for the caller to report.
    m_saveFailure.clear();
    // Runs one setter and holds back a PreferenceStoreError, so that the next call still happens.
    // If the second and fifth setters fail, m_saveFailure keeps the second's message, as it is no
    // longer empty when the fifth fails. It is emptied first so that the reason of an earlier Save
    // does not linger.
    const auto store = [this](auto&& setter) {
        try {
            setter();
        } catch (const PreferenceStoreError& error) {
            if (m_saveFailure.isEmpty())
                m_saveFailure = QString::fromStdString(error.what());
        }
    };
    ApplicationPreferences& p = m_preferences;
    store([&] { p.setConverterPref(MaskSettings::preferenceFromIndex(m_converterPopup->currentIndex())); });
    store([&] { p.setEdgeDepthPref(MaskSettings::preferenceFromIndex(m_edgeDepthPopup->currentIndex())); });
    store([&] { p.setFillInteriorPixelsPref(m_fillCheckbox->isChecked()); });
    store([&] { p.setAutoScalePref(m_autoScaleCheckbox->isChecked()); });
    store([&] { p.setOversizeAlwaysAskPref(m_alwaysAskRadioButton->isChecked()); });
    // Both import boxes are stored even while disabled, so their choices survive a spell of
    // "Always ask".
    store([&] { p.setOversizeCenterImagePref(m_centerImageCheckbox->isChecked()); });
    store([&] { p.setOversizeScaleImagePref(m_scaleImageCheckbox->isChecked()); });
    store([&] { p.setTransparencyPref(m_transparencySlider->value()); });
    store([&] { p.setBypassAutoScalingPref(m_skipAutoScaleWarningCheckbox->isChecked()); });
    store([&] { p.setNearWhiteColorPref(m_nearWhiteColorButton->getColor()); });
    // Accepts even after a failed write, so the Accepted result does not prove that the values
    // were stored; the caller has to look at saveFailure().
    accept();
}
