/*
 * Builds the window's fixed-size frame and fills it with controls and timers. Layout makes the
 * content widget that CreateControls then hands to every control as its surface, so Layout has to
 * run first. The controls are kept in members, which the handlers in the window's other methods
 * reach them through. A user's action travels from the control's signal through a small lambda to
 * a named handler; the window is the context of each connection, so Qt drops it when the window
 * goes. Where a control gets a starting value here, that value is set before its signal is
 * connected, so building the window does not run the handler.
 */
#include "document/MaskWindow.h"

#include "canvas/IconCanvas.h"
#include "controls/ControlSetup.h"
#include "controls/DragSlider.h"
#include "controls/SegmentedControl.h"
#include "controls/SelectColorButton.h"
#include "controls/UpDownArrows.h"
#include "imaging/MaskSettings.h"
#include "platform/gui/Timer.h"
#include "shell/MaskMenuBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

// The window's own settings and its controls, each at its place with its texts and starting
// values, bound to the handler of each event the window answers.

using namespace ControlSetup;

// Prepares the frame and must run before the window is shown: on a visible window setWindowFlags
// hides it until show is called again.
void MaskWindow::Layout()
{
    // The shared menu bar may not exist; the window is then built without one.
    m_menuBar = MaskMenuBar::instance();
    if (m_menuBar)
        m_menuBar->installInto(this);
    // A single blank, kept until the title is set again, as savedAs does with the prefix of the
    // file's name.
    setWindowTitle(QStringLiteral(" "));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // The content size must cover the outermost controls: the group boxes on the right end at 546
    // + 409 = 955, and the canvas ends at 50 + 514 = 564. A control moved or enlarged past
    // ContentWidth or ContentHeight would be cut off. setCentralWidget gives the window ownership
    // of the widget.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    m_content->setFixedSize(ContentWidth, ContentHeight);
    setCentralWidget(m_content);
    // Not resizable: the window keeps the size of its content and menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The timers come second, so the controls already exist when the first tick arrives.
void MaskWindow::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

// Parents are created before the controls inside them, since place takes the parent as its second
// argument; moving a group box below its children would pass a pointer not yet set.
void MaskWindow::_CreateControls0()
{
    QWidget* const c = m_content;

    m_settingsGroupbox = place<QGroupBox>(c, c, "SettingsGroupbox", {546, 33, 409, 172});
    m_settingsGroupbox->setTitle(QStringLiteral("Icon Settings"));

    // Rectangles are given in the content's coordinates, even for a control inside a group box.
    // This box starts at x 562 and its parent at 546, so it sits 16 to the right of the parent's
    // edge and ends at 944, within the parent's 955. To move a group, change the rectangles of its
    // children as well.
    m_transparencyGroupbox = place<QGroupBox>(c, m_settingsGroupbox, "TransparencyGroupbox", {562, 131, 382, 59});
    m_transparencyGroupbox->setTitle(QStringLiteral("Edge Transparency"));
    setTextSize12(m_transparencyGroupbox);

    m_transparencyResetButton = place<QPushButton>(c, m_transparencyGroupbox, "TransparencyResetButton",
                                                   {875, 159, 60, 22});
    // Without a focus policy the button leaves the keyboard focus where it was when clicked.
    m_transparencyResetButton->setText(QStringLiteral("Reset"));
    m_transparencyResetButton->setFocusPolicy(Qt::NoFocus);
    setTextSize12(m_transparencyResetButton);
    connect(m_transparencyResetButton, &QPushButton::clicked, this, [this] { TransparencyResetButton_Action(); });

    // The text comes from the same default as the slider's start below, because no valueChanged
    // reaches the window to fill it in.
    m_transparencyField = place<QLabel>(c, m_transparencyGroupbox, "TransparencyField", {570, 159, 38, 20});
    m_transparencyField->setText(percentText(MaskSettings::TransparencyRange.defaultValue));
    m_transparencyField->setAlignment(Qt::AlignCenter);
    setTextSize12(m_transparencyField);

    auto* transparencySlider = place<DragSlider>(c, m_transparencyGroupbox, "TransparencySlider", {620, 164, 243, 15});
    m_transparencySlider = transparencySlider;
    setupSlider(m_transparencySlider, MaskSettings::TransparencyRange.first, MaskSettings::TransparencyRange.last,
                MaskSettings::TransparencyRange.defaultValue, 10);
    connect(transparencySlider, &DragSlider::MouseDown, this,
            [this](int x, int y) { TransparencySlider_MouseDown(x, y); });
    connect(transparencySlider, &DragSlider::MouseDrag, this,
            [this](int x, int y) { TransparencySlider_MouseDrag(x, y); });
    connect(transparencySlider, &DragSlider::MouseUp, this, [this](int x, int y) { TransparencySlider_MouseUp(x, y); });
    // actionTriggered comes from the user's steps, not from setValue, and Qt emits it before
    // value() changes; valueChanged follows, and also answers changes made by code. A handler that
    // needs the new number here has to read sliderPosition().
    connect(transparencySlider, &QSlider::actionTriggered, this, [this] { TransparencySlider_Step(); });
    connect(transparencySlider, &QSlider::valueChanged, this, [this] { TransparencySlider_ValueChanged(); });

    // The rows go in before the connection: the first row added to an empty combo box moves its
    // index from -1 to 0, which would already call EdgeDepthPopup_Change.
    m_edgeDepthPopup = place<QComboBox>(c, m_settingsGroupbox, "EdgeDepthPopup", {640, 92, 80, 20});
    addEdgeDepthRows(m_edgeDepthPopup);
    m_edgeDepthPopup->setCurrentIndex(0);
    setTextSize12(m_edgeDepthPopup);
    connect(m_edgeDepthPopup, &QComboBox::currentIndexChanged, this, [this] { EdgeDepthPopup_Change(); });

    m_converterLabel = place<QLabel>(c, m_settingsGroupbox, "ConverterLabel", {562, 62, 63, 20});
    m_converterLabel->setText(QStringLiteral("Converter:"));
    m_converterLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextSize12(m_converterLabel);

    m_converterPopup = place<QComboBox>(c, m_settingsGroupbox, "ConverterPopup", {630, 61, 314, 20});
    addConverterRows(m_converterPopup);
    m_converterPopup->setCurrentIndex(0);
    setTextSize12(m_converterPopup);
    connect(m_converterPopup, &QComboBox::currentIndexChanged, this, [this] { ConverterPopup_Change(); });

    m_fillCheckBox = place<QCheckBox>(c, m_settingsGroupbox, "FillCheckBox", {740, 93, 123, 20});
    m_fillCheckBox->setText(QStringLiteral("Fill Interior pixels"));
    m_fillCheckBox->setChecked(false);
    setTextSize12(m_fillCheckBox);
    // toggled also fires when code changes the check mark, unlike clicked, so a later setChecked
    // with a different state runs the handler too.
    connect(m_fillCheckBox, &QCheckBox::toggled, this, [this] { FillCheckBox_Action(); });

    m_edgeDepthLabel = place<QLabel>(c, m_settingsGroupbox, "EdgeDepthLabel", {562, 93, 74, 20});
    m_edgeDepthLabel->setText(QStringLiteral("Edge depth:"));
    m_edgeDepthLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextSize12(m_edgeDepthLabel);

    m_imageCanvas = place<IconCanvas>(c, c, "ImageCanvas", {20, 50, 514, 514});
    m_imageCanvas->setDocument(&m_document);
    // Passed as a question rather than a value, so the canvas gets the host's present state
    // whenever it asks; loadingEnded repaints the canvas once the answer has changed.
    m_imageCanvas->setLoadingQuery([this] { return m_host.isLoadingDocument(); });
    connect(m_imageCanvas, &IconCanvas::open, this, [this] { ImageCanvas_Open(); });
    // Runs while the drop is still in progress, and the data belongs to the dragging program;
    // dragAndDropIcon therefore copies what it needs before returning and leaves the reading to
    // the event loop.
    connect(m_imageCanvas, &IconCanvas::DropObject, this,
            [this](const QMimeData* item) { ImageCanvas_DropObject(item); });
    connect(m_imageCanvas, &IconCanvas::GotFocus, this, [this] { ImageCanvas_GotFocus(); });
    connect(m_imageCanvas, &IconCanvas::DragOutFailed, this,
            [this](const QString& explanation) { ImageCanvas_DragOutFailed(explanation); });

    // Both scroll bars are children of the canvas and lie over it: this one ends at x 491 + 16 =
    // 507, inside the canvas's right edge at 534. ImageCanvas_Open hands the pair to the canvas.
    m_vImageScrollBar = place<QScrollBar>(c, m_imageCanvas, "VImageScrollBar", {491, 159, 16, 100});
    setupScrollBar(m_vImageScrollBar, Qt::Vertical);
    connect(m_vImageScrollBar, &QScrollBar::valueChanged, this, [this] { VImageScrollBar_ValueChanged(); });

    m_hImageScrollbar = place<QScrollBar>(c, m_imageCanvas, "HImageScrollbar", {227, 504, 100, 16});
    setupScrollBar(m_hImageScrollbar, Qt::Horizontal);
    connect(m_hImageScrollbar, &QScrollBar::valueChanged, this, [this] { HImageScrollbar_ValueChanged(); });

    // Connected while still empty, so the first row added later selects itself and calls
    // SizePopup_Change unless signals are blocked meanwhile.
    m_sizePopup = place<QComboBox>(c, c, "SizePopup", {20, 15, 134, 22});
    connect(m_sizePopup, &QComboBox::currentIndexChanged, this, [this] { SizePopup_Change(); });

    m_modeSegment = place<SegmentedControl>(c, c, "ModeSegment", {245, 14, 204, 20});
    // ModeSegment_Action is told of a click only by an int, so the order of these titles matters
    // to it.
    for (const char* title : {"Image", "Mask", "Preview"})
        m_modeSegment->appendSegment(QString::fromLatin1(title), 60);
    m_modeSegment->setSelectionType(SegmentedControl::SelectionType::SelectOne);
    m_modeSegment->sizeToFit();
    connect(m_modeSegment, &SegmentedControl::Action, this, [this](int i) { ModeSegment_Action(i); });

    // The two segments are steps to another icon and not states, hence Buttons where the mode
    // control has SelectOne.
    m_iconSelect = place<SegmentedControl>(c, c, "IconSelect", {166, 14, 67, 20});
    m_iconSelect->setSelectionType(SegmentedControl::SelectionType::Buttons);
    for (const char* title : {"<", ">"})
        m_iconSelect->appendSegment(QString::fromLatin1(title), 24);
    m_iconSelect->sizeToFit();
    connect(m_iconSelect, &SegmentedControl::Action, this, [this](int i) { IconSelect_Action(i); });

    // Disabling a group box disables its children, but a child disabled by its own call stays so
    // when the group is enabled again. Of the controls placed directly in this box only Show has
    // no such call: enabling the box frees Show alone, and the others need their own
    // setEnabled(true).
    m_nearWhiteGroupbox = place<QGroupBox>(c, c, "NearWhiteGroupbox", {546, 299, 409, 172});
    m_nearWhiteGroupbox->setTitle(QStringLiteral("Near White Pixels"));
    m_nearWhiteGroupbox->setEnabled(false);

    m_nearWhiteColorLabel = place<QLabel>(c, m_nearWhiteGroupbox, "NearWhiteColorLabel", {562, 429, 147, 20});
    m_nearWhiteColorLabel->setText(QStringLiteral("Near white pixel color:"));
    m_nearWhiteColorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_nearWhiteColorLabel->setEnabled(false);

    m_nearWhiteColorButton = place<SelectColorButton>(c, m_nearWhiteGroupbox, "NearWhiteColorButton",
                                                      {721, 429, 38, 20});
    m_nearWhiteColorButton->setEnabled(false);
    connect(m_nearWhiteColorButton, &SelectColorButton::ColorChanged, this,
            [this](Color color) { NearWhiteColorButton_ColorChanged(color); });

    m_flashCheckbox = place<QCheckBox>(c, m_nearWhiteGroupbox, "FlashCheckbox", {630, 324, 56, 20});
    m_flashCheckbox->setText(QStringLiteral("Flash"));
    m_flashCheckbox->setEnabled(false);
    connect(m_flashCheckbox, &QCheckBox::toggled, this, [this] { FlashCheckbox_Action(); });

    m_showCheckbox = place<QCheckBox>(c, m_nearWhiteGroupbox, "ShowCheckbox", {562, 324, 56, 20});
    m_showCheckbox->setText(QStringLiteral("Show"));
    connect(m_showCheckbox, &QCheckBox::toggled, this, [this] { ShowCheckbox_Action(); });

    // The value, arrows and slider inside have no disabled state of their own and follow this box,
    // so one call switches all three.
    m_nearWhiteThresholdGroupbox = place<QGroupBox>(c, m_nearWhiteGroupbox, "NearWhiteThresholdGroupbox",
                                                    {562, 356, 382, 61});
    m_nearWhiteThresholdGroupbox->setTitle(QStringLiteral("Threshold"));
    m_nearWhiteThresholdGroupbox->setEnabled(false);

    m_thresholdValue = place<QLabel>(c, m_nearWhiteThresholdGroupbox, "ThresholdValue", {902, 385, 33, 20});
    // Written out to match the slider's starting value of 255 below, whose handler is not yet
    // connected when that is set; change the two together.
    m_thresholdValue->setText(QStringLiteral("255"));
    m_thresholdValue->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_thresholdUpDownArrows = place<UpDownArrows>(c, m_nearWhiteThresholdGroupbox, "ThresholdUpDownArrows",
                                                  {880, 385, 13, 23});
    connect(m_thresholdUpDownArrows, &UpDownArrows::Down, this, [this] { ThresholdUpDownArrows_Down(); });
    connect(m_thresholdUpDownArrows, &UpDownArrows::Up, this, [this] { ThresholdUpDownArrows_Up(); });

    m_thresholdSlider = place<QSlider>(c, m_nearWhiteThresholdGroupbox, "ThresholdSlider", {575, 385, 293, 16});
    setupSlider(m_thresholdSlider, 0, 255, 255, 1);
    connect(m_thresholdSlider, &QSlider::valueChanged, this, [this] { ThresholdSlider_ValueChanged(); });

    m_convertButton = place<QPushButton>(c, m_nearWhiteGroupbox, "ConvertButton", {864, 429, 80, 22});
    m_convertButton->setText(QStringLiteral("Convert"));
    m_convertButton->setFocusPolicy(Qt::NoFocus);
    m_convertButton->setEnabled(false);
    connect(m_convertButton, &QPushButton::clicked, this, [this] { ConvertButton_Action(); });

    m_previewGroupbox = place<QGroupBox>(c, c, "PreviewGroupbox", {546, 218, 409, 69});
    m_previewGroupbox->setTitle(QStringLiteral("Preview"));

    m_previewBackgroundLabel = place<QLabel>(c, m_previewGroupbox, "PreviewBackgroundLabel", {562, 249, 79, 20});
    m_previewBackgroundLabel->setText(QStringLiteral("Background:"));
    m_previewBackgroundLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Like the size popup it is connected without rows, so filling it reaches
    // PreviewPopupMenu_Change.
    m_previewPopupMenu = place<QComboBox>(c, m_previewGroupbox, "PreviewPopupMenu", {653, 249, 196, 20});
    setTextSize12(m_previewPopupMenu);
    connect(m_previewPopupMenu, &QComboBox::currentIndexChanged, this, [this] { PreviewPopupMenu_Change(); });

    // Created in mode Off, so flashing has to be switched on elsewhere, while the update timer
    // starts out in mode Multiple.
    m_flashTimer = new Gui::Timer(
        FlashPeriodMs, Gui::Timer::Mode::Off, [this](Gui::Timer&) { FlashTimer_Action(); }, this);
    m_flashTimer->setObjectName(QStringLiteral("FlashTimer"));
}

// Holds the timer that is active from the start, apart from the controls its handler may need.
void MaskWindow::_CreateControls1()
{
    m_updateTimer = new Gui::Timer(
        UpdatePeriodMs, Gui::Timer::Mode::Multiple, [this](Gui::Timer&) { UpdateTimer_Action(); }, this);
    m_updateTimer->setObjectName(QStringLiteral("UpdateTimer"));
}
