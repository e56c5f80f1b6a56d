#include "document/MaskWindow.h"

#include "controls/ControlSetup.h"
#include "controls/SegmentedControl.h"
#include "controls/SelectColorButton.h"
#include "controls/UpDownArrows.h"
#include "files/QuillaryFile.h"
#include "imaging/IconCanvas.h"
#include "imaging/MaskSettings.h"
#include "platform/gui/Timer.h"
#include "platform/gui/WaitCursor.h"
#include "platform/gui/WindowList.h"
#include "shell/ApplicationPreferences.h"
#include "shell/AuxDialogs.h"
#include "shell/AuxMisc.h"
#include "shell/AuxString.h"
#include "shell/MaskMenuBar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>

using namespace ControlSetup;

// ---- Construction -----------------------------------------------------------------------------

MaskWindow::MaskWindow(DocumentHost& host, const QString& filePath) : m_host(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();

    inhibitUpdates = true;
    if (!filePath.isEmpty()) {
        fi = QFileInfo(filePath).absoluteFilePath();
        titleString = AuxString::getPrefix(QFileInfo(fi).fileName());
    } else {
        titleString = QStringLiteral("Untitled ") + QString::number(m_host.getWindowNumber());
    }
    setWindowTitle(titleString);
    makeDirty(false);

    // The canvas starts with the settings' defaults; the controls' values replace them when
    // the window opens.

    // The controls open, then the window.
    m_imageCanvas->Event_Open();
    ConverterPopup_Open();
    TransparencyGroupbox_Open();
    ModeSegment_Open();
    Event_Open();

    const ApplicationPreferences& preferences = m_host.preferences();
    const AppPreferences* store = preferences.getPreferences();
    flashColor = store ? AuxMisc::stringToColor(store->getPreference(ApplicationPreferences::NearWhiteColorKey))
                       : preferences.getNearWhiteColorPref();
    m_nearWhiteColorButton->setColor(flashColor);

    AddMenuHandlers();
    inhibitUpdates = false;
    gui::WindowList::instance().add(this);
}

MaskWindow::~MaskWindow()
{
    // The canvas outlives the icons by a moment (children go after members).
    if (m_imageCanvas)
        m_imageCanvas->currentIcon = nullptr;
}

void MaskWindow::Layout()
{
    if (MaskMenuBar* bar = MaskMenuBar::instance())
        bar->installInto(this);
    setWindowTitle(QStringLiteral(" "));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    m_content->setFixedSize(ContentWidth, ContentHeight);
    setCentralWidget(m_content);
    // Not resizable: the window keeps the size of its content and menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void MaskWindow::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

void MaskWindow::_CreateControls0()
{
    QWidget* const c = m_content;

    m_settingsGroupbox = place<QGroupBox>(c, c, "SettingsGroupbox", {546, 33, 409, 172});
    m_settingsGroupbox->setTitle(QStringLiteral("Icon Settings"));

    m_transparencyGroupbox = place<QGroupBox>(c, m_settingsGroupbox, "TransparencyGroupbox", {562, 131, 382, 59});
    m_transparencyGroupbox->setTitle(QStringLiteral("Edge Transparency"));
    setTextSize12(m_transparencyGroupbox);

    m_transparencyResetButton = place<QPushButton>(c, m_transparencyGroupbox, "TransparencyResetButton", {875, 159, 60, 22});
    m_transparencyResetButton->setText(QStringLiteral("Reset"));
    m_transparencyResetButton->setFocusPolicy(Qt::NoFocus);
    setTextSize12(m_transparencyResetButton);
    connect(m_transparencyResetButton, &QPushButton::clicked, this, [this] { TransparencyResetButton_Action(); });

    m_transparencyField = place<QLabel>(c, m_transparencyGroupbox, "TransparencyField", {570, 159, 38, 20});
    m_transparencyField->setText(percentText(MaskSettings::TransparencyRange.defaultValue));
    m_transparencyField->setAlignment(Qt::AlignCenter);
    setTextSize12(m_transparencyField);

    m_transparencySlider = place<QSlider>(c, m_transparencyGroupbox, "TransparencySlider", {620, 164, 243, 15});
    setupSlider(m_transparencySlider, MaskSettings::TransparencyRange.first, MaskSettings::TransparencyRange.last,
                MaskSettings::TransparencyRange.defaultValue, 10);
    connect(m_transparencySlider, &QSlider::sliderPressed, this, [this] { TransparencySlider_MouseDown(); });
    connect(m_transparencySlider, &QSlider::sliderReleased, this, [this] { TransparencySlider_MouseUp(); });
    connect(m_transparencySlider, &QSlider::valueChanged, this, [this] { TransparencySlider_ValueChanged(); });

    m_edgeDepthPopup = place<QComboBox>(c, m_settingsGroupbox, "EdgeDepthPopup", {640, 92, 80, 20});
    m_edgeDepthPopup->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    m_edgeDepthPopup->setCurrentIndex(0);
    setTextSize12(m_edgeDepthPopup);
    connect(m_edgeDepthPopup, &QComboBox::currentIndexChanged, this, [this] { EdgeDepthPopup_Change(); });

    m_converterLabel = place<QLabel>(c, m_settingsGroupbox, "ConverterLabel", {562, 62, 63, 20});
    m_converterLabel->setText(QStringLiteral("Converter:"));
    m_converterLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextSize12(m_converterLabel);

    m_converterPopup = place<QComboBox>(c, m_settingsGroupbox, "ConverterPopup", {630, 61, 314, 20});
    m_converterPopup->addItems({QStringLiteral("Flat Mask"), QStringLiteral("Edge Blend"),
                                QStringLiteral("Grayscale Edge Blend")});
    m_converterPopup->setCurrentIndex(0);
    setTextSize12(m_converterPopup);
    connect(m_converterPopup, &QComboBox::currentIndexChanged, this, [this] { ConverterPopup_Change(); });

    m_fillCheckBox = place<QCheckBox>(c, m_settingsGroupbox, "FillCheckBox", {740, 93, 123, 20});
    m_fillCheckBox->setText(QStringLiteral("Fill Interior pixels"));
    m_fillCheckBox->setChecked(false);
    setTextSize12(m_fillCheckBox);
    connect(m_fillCheckBox, &QCheckBox::toggled, this, [this] { FillCheckBox_Action(); });

    m_edgeDepthLabel = place<QLabel>(c, m_settingsGroupbox, "EdgeDepthLabel", {562, 93, 74, 20});
    m_edgeDepthLabel->setText(QStringLiteral("Edge depth:"));
    m_edgeDepthLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextSize12(m_edgeDepthLabel);

    m_imageCanvas = place<IconCanvas>(c, c, "ImageCanvas", {20, 50, 514, 514});
    m_imageCanvas->setLoadingQuery([this] { return m_host.isLoadingDocument(); });
    connect(m_imageCanvas, &IconCanvas::open, this, [this] { ImageCanvas_Open(); });
    connect(m_imageCanvas, &IconCanvas::DropObject, this, [this](const QMimeData* item) { ImageCanvas_DropObject(item); });
    connect(m_imageCanvas, &IconCanvas::GotFocus, this, [this] { ImageCanvas_GotFocus(); });

    m_vImageScrollBar = place<QScrollBar>(c, m_imageCanvas, "VImageScrollBar", {491, 159, 16, 100});
    setupScrollBar(m_vImageScrollBar, Qt::Vertical);
    connect(m_vImageScrollBar, &QScrollBar::valueChanged, this, [this] { VImageScrollBar_ValueChanged(); });

    m_hImageScrollbar = place<QScrollBar>(c, m_imageCanvas, "HImageScrollbar", {227, 504, 100, 16});
    setupScrollBar(m_hImageScrollbar, Qt::Horizontal);
    connect(m_hImageScrollbar, &QScrollBar::valueChanged, this, [this] { HImageScrollbar_ValueChanged(); });

    m_sizePopup = place<QComboBox>(c, c, "SizePopup", {20, 15, 134, 22});
    connect(m_sizePopup, &QComboBox::currentIndexChanged, this, [this] { SizePopup_Change(); });

    m_modeSegment = place<SegmentedControl>(c, c, "ModeSegment", {245, 14, 204, 20});
    for (const char* title : {"Image", "Mask", "Preview"})
        m_modeSegment->appendSegment(QString::fromLatin1(title), 60);
    m_modeSegment->setSelectionType(SegmentedControl::SelectionType::SelectOne);
    m_modeSegment->sizeToFit();
    connect(m_modeSegment, &SegmentedControl::Action, this, [this](int i) { ModeSegment_Action(i); });

    m_iconSelect = place<SegmentedControl>(c, c, "IconSelect", {166, 14, 67, 20});
    m_iconSelect->setSelectionType(SegmentedControl::SelectionType::Buttons);
    for (const char* title : {"<", ">"})
        m_iconSelect->appendSegment(QString::fromLatin1(title), 24);
    m_iconSelect->sizeToFit();
    connect(m_iconSelect, &SegmentedControl::Action, this, [this](int i) { IconSelect_Action(i); });

    m_nearWhiteGroupbox = place<QGroupBox>(c, c, "NearWhiteGroupbox", {546, 299, 409, 172});
    m_nearWhiteGroupbox->setTitle(QStringLiteral("Near White Pixels"));
    m_nearWhiteGroupbox->setEnabled(false);

    m_nearWhiteColorLabel = place<QLabel>(c, m_nearWhiteGroupbox, "NearWhiteColorLabel", {562, 429, 147, 20});
    m_nearWhiteColorLabel->setText(QStringLiteral("Near white pixel color:"));
    m_nearWhiteColorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_nearWhiteColorLabel->setEnabled(false);

    m_nearWhiteColorButton = place<SelectColorButton>(c, m_nearWhiteGroupbox, "NearWhiteColorButton", {721, 429, 38, 20});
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

    m_nearWhiteThresholdGroupbox = place<QGroupBox>(c, m_nearWhiteGroupbox, "NearWhiteThresholdGroupbox", {562, 356, 382, 61});
    m_nearWhiteThresholdGroupbox->setTitle(QStringLiteral("Threshold"));
    m_nearWhiteThresholdGroupbox->setEnabled(false);

    m_thresholdValue = place<QLabel>(c, m_nearWhiteThresholdGroupbox, "ThresholdValue", {902, 385, 33, 20});
    m_thresholdValue->setText(QStringLiteral("255"));
    m_thresholdValue->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_thresholdUpDownArrows = place<UpDownArrows>(c, m_nearWhiteThresholdGroupbox, "ThresholdUpDownArrows", {880, 385, 13, 23});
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

    m_previewPopupMenu = place<QComboBox>(c, m_previewGroupbox, "PreviewPopupMenu", {653, 249, 196, 20});
    setTextSize12(m_previewPopupMenu);
    connect(m_previewPopupMenu, &QComboBox::currentIndexChanged, this, [this] { PreviewPopupMenu_Change(); });

    m_flashTimer = std::make_unique<gui::Timer>(FlashPeriodMs, gui::Timer::Mode::Off,
                                                [this](gui::Timer&) { FlashTimer_Action(); });
}

void MaskWindow::_CreateControls1()
{
    m_updateTimer = std::make_unique<gui::Timer>(UpdatePeriodMs, gui::Timer::Mode::Multiple,
                                                 [this](gui::Timer&) { UpdateTimer_Action(); });
}

void MaskWindow::AddMenuHandlers()
{
    // The other document commands are bound as they come to work.
    addMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

void MaskWindow::Show()
{
    gui::WindowList::instance().bringToFront(this);
}

// ---- Opening ----------------------------------------------------------------------------------

void MaskWindow::Event_Open()
{
    addIconSet();
    loadSizePopup();
    m_imageCanvas->acceptPictureDrops(true);
    m_imageCanvas->acceptFileDrops(true);
    setDefaults();
    populateBackgroundMenu(m_previewPopupMenu, m_host.getBackgroundPictures());
    m_previewPopupMenu->setCurrentIndex(0);
    // Whatever change events the steps above did or did not raise, the canvas starts with
    // the settings the controls show.
    takeSettingsFromControls();
    makeDirty(false);
}

void MaskWindow::addIconSet()
{
    images.clear();
    for (const std::int32_t size : IconSizes)
        images.push_back(std::make_unique<ImageItem>(size, size));
    updateImageIndexes();
    selectIcon(0);
}

void MaskWindow::updateImageIndexes()
{
    for (std::size_t i = 0; i < images.size(); ++i)
        images[i]->setIndex(static_cast<std::int32_t>(i));
}

void MaskWindow::loadSizePopup()
{
    QStringList rows;
    for (const auto& item : images)
        rows << QString::number(item->width()) + QStringLiteral(" x ") + QString::number(item->height());
    fillPopup(m_sizePopup, rows);
    m_sizePopup->setCurrentIndex(0);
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

void MaskWindow::populateBackgroundMenu(QComboBox* menu, const QStringList& files)
{
    QStringList rows;
    for (const QString& file : files)
        rows << QFileInfo(file).fileName();
    fillPopup(menu, rows);
}

// ---- The document -----------------------------------------------------------------------------

void MaskWindow::loadData(const QuillaryFile& file)
{
    setInhibitUpdates(true);
    for (std::size_t i = 0; i < images.size(); ++i)
        images[i]->setImage(file.getImage(images[i]->width()));
    const DocumentSettings settings = file.getSettings();
    m_converterPopup->setCurrentIndex(settings.converter);
    m_edgeDepthPopup->setCurrentIndex(settings.edgeDepth);
    m_transparencySlider->setValue(settings.transparency);
    m_fillCheckBox->setChecked(settings.fill);
    takeSettingsFromControls();
    setInhibitUpdates(false);
    update();
    makeDirty(false);
}

void MaskWindow::loadingEnded()
{
    m_imageCanvas->update();
}

QString MaskWindow::getPath() const
{
    return fi;
}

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

void MaskWindow::makeDirty(bool changed)
{
    m_contentsChanged = changed;
}

void MaskWindow::selectIcon(std::int32_t index)
{
    if (index < 0 || index >= static_cast<std::int32_t>(images.size()))
        return;
    m_imageCanvas->setIcon(images[static_cast<std::size_t>(index)].get());
    if (m_showCheckbox->isChecked())
        getCurrentIcon()->createFlashImage(m_thresholdSlider->value(), flashColor);
    update();
}

void MaskWindow::update()
{
    m_imageCanvas->update();
    m_settingsGroupbox->setEnabled(hasIcons());
    const ImageItem* icon = getCurrentIcon();
    m_nearWhiteGroupbox->setEnabled(icon && icon->hasData());
    m_updateTimer->setMode(gui::Timer::Mode::Multiple);
}

bool MaskWindow::hasIcons() const
{
    for (const auto& item : images)
        if (item->hasData())
            return true;
    return false;
}

void MaskWindow::markImagesDirty()
{
    for (const auto& item : images)
        item->makeDirty();
}

void MaskWindow::selectConverter(std::int32_t index)
{
    if (index >= 0 && index <= 2)
        m_imageCanvas->currentConverter = static_cast<Converter::ConverterType>(index);
}

ImageItem* MaskWindow::getCurrentIcon() const
{
    return m_imageCanvas->currentIcon;
}

std::int32_t MaskWindow::getCurrentIconIndex() const
{
    const ImageItem* icon = getCurrentIcon();
    return icon ? icon->index() : 0;
}

PicturePtr MaskWindow::getCurrentPicture() const
{
    const ImageItem* icon = getCurrentIcon();
    return icon ? icon->image() : nullptr;
}

Converter::ConverterType MaskWindow::getCurrentConverter() const
{
    return m_imageCanvas->currentConverter;
}

bool MaskWindow::getCurrentFillSetting() const
{
    return m_imageCanvas->currentFillSetting;
}

std::int32_t MaskWindow::getCurrentDepthSetting() const
{
    return m_imageCanvas->currentDepthSetting;
}

std::int32_t MaskWindow::getCurrentTransparency() const
{
    return m_imageCanvas->currentTransparency;
}

// ---- Background recompute ---------------------------------------------------------------------

void MaskWindow::UpdateTimer_Action()
{
    if (images.empty()) {
        m_updateTimer->setMode(gui::Timer::Mode::Off);
        return;
    }
    images[static_cast<std::size_t>(updateIndex)]->update(getCurrentConverter(), getCurrentFillSetting(),
                                                           getCurrentDepthSetting(),
                                                           static_cast<double>(getCurrentTransparency()));
    ++updateIndex;
    if (updateIndex > static_cast<std::int32_t>(images.size()) - 1) {
        updateIndex = 0;
        m_updateTimer->setMode(gui::Timer::Mode::Off);
    }
}

// ---- Settings controls ------------------------------------------------------------------------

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

// ---- Canvas, view and icon choice -------------------------------------------------------------

void MaskWindow::ImageCanvas_Open()
{
    m_imageCanvas->setPasteState(true);
    m_imageCanvas->setScrollbars(m_hImageScrollbar, m_vImageScrollBar);
}

void MaskWindow::ImageCanvas_DropObject(const QMimeData*) {}
void MaskWindow::ImageCanvas_GotFocus() {}
void MaskWindow::VImageScrollBar_ValueChanged() {}
void MaskWindow::HImageScrollbar_ValueChanged() {}

void MaskWindow::SizePopup_Change()
{
    const int index = m_sizePopup->currentIndex();
    if (index >= 0)
        selectIcon(index);
}

void MaskWindow::ModeSegment_Open()
{
    m_modeSegment->setSelected(0, true);
}

void MaskWindow::ModeSegment_Action(int) {}
void MaskWindow::IconSelect_Action(int) {}

void MaskWindow::PreviewPopupMenu_Change()
{
    const int index = m_previewPopupMenu->currentIndex();
    if (index < 0)
        return;
    m_imageCanvas->currentPreviewBackground = m_host.loadPreviewPicture(index);
    update();
}

// ---- Near-white tool --------------------------------------------------------------------------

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

// ---- Menu commands ----------------------------------------------------------------------------

bool MaskWindow::_FileClose_Action()
{
    close();
    return true;
}

bool MaskWindow::_EditPaste_Action() { return true; }
bool MaskWindow::_CopyImageandMask_Action() { return true; }
bool MaskWindow::_ImageAutoScale_Action() { return true; }
bool MaskWindow::_ExportImage_Action() { return true; }
bool MaskWindow::_ExportAllImages_Action() { return true; }
bool MaskWindow::_FileImport_Action() { return true; }
bool MaskWindow::_EditCut_Action() { return true; }
bool MaskWindow::_EditClear_Action() { return true; }
bool MaskWindow::_EditUndo_Action() { return true; }
bool MaskWindow::_FileSave_Action() { return true; }
bool MaskWindow::_FileSaveAs_Action() { return true; }
bool MaskWindow::_ExportICNS_Action() { return true; }
bool MaskWindow::_FileRevertToSaved_Action() { return true; }
bool MaskWindow::_ExportICO_Action() { return true; }
bool MaskWindow::_ImageResetImage_Action() { return true; }
bool MaskWindow::_ImageResetAllImages_Action() { return true; }
bool MaskWindow::_CopyMask_Action() { return true; }
bool MaskWindow::_CopyImage_Action() { return true; }

void MaskWindow::enableMenuItems(gui::MenuBar&) {}

// ---- Window events ----------------------------------------------------------------------------

void MaskWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}

void MaskWindow::Event_Activate()
{
    if (QWidget* focused = focusWidget())
        focused->setFocus(Qt::ActiveWindowFocusReason);
}

void MaskWindow::closeEvent(QCloseEvent* event)
{
    if (Event_CancelClose(m_host.isQuitting())) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}

bool MaskWindow::Event_CancelClose(bool appQuitting)
{
    if (appQuitting || !m_contentsChanged)
        return false;
    return !AuxDialogs::showChoice(QStringLiteral("There are unsaved changes to this window."),
                                   QStringLiteral("Are you sure you want to close this window?"),
                                   QStringLiteral("Close"));
}

void MaskWindow::Event_Close()
{
    m_updateTimer->setMode(gui::Timer::Mode::Off);
    m_flashTimer->setMode(gui::Timer::Mode::Off);
    m_host.closeDocument(this);
}
