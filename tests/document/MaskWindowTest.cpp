/*
 * Follows a mask window from opening to closing: its title and layout, the start values taken from
 * the preferences, changes to the settings, the question before closing, the timed computation of
 * masks, and the loading of a file's content. Widgets and timers are looked up by name, and their
 * state is compared with the document behind the window. Handlers and timer actions are mostly
 * called directly; events are processed only where deferred deletion or a real timer is the point.
 * Icons and the rows of the size pop-up share one index, from 0 for the largest to 6 for the
 * smallest.
 */
#include "DocumentTestHost.h"
#include "WindowFixture.h"

#include "canvas/IconCanvas.h"
#include "controls/SegmentedControl.h"
#include "controls/SelectColorButton.h"
#include "document/MaskWindow.h"
#include "files/QuillaryFile.h"
#include "platform/gui/AnsweringDialogs.h"
#include "platform/gui/Timer.h"
#include "shell/MaskMenuBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using DocumentTests::canvas;
using DocumentTests::control;
using DocumentTests::document;
using DocumentTests::PreferenceReset;
using DocumentTests::prefs;
using DocumentTests::put;
using DocumentTests::settings;
using DocumentTests::sharedHost;
using DocumentTests::TestDocumentHost;
using DocumentTests::Window;

// Reduces a control's caption to one string, so that the layout table can hold it in a single
// column. The casts are tried in turn: QAbstractButton covers both push buttons and check boxes,
// while pop-ups and segmented controls give their entries joined by a bar, as in "1|2|3|4" for the
// edge depth.
QString textOf(QWidget* control)
{
    if (auto* box = qobject_cast<QGroupBox*>(control))
        return box->title();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* popup = qobject_cast<QComboBox*>(control)) {
        QStringList rows;
        for (int i = 0; i < popup->count(); ++i)
            rows << popup->itemText(i);
        return rows.join(QLatin1Char('|'));
    }
    if (auto* segments = qobject_cast<SegmentedControl*>(control)) {
        QStringList titles;
        for (int i = 0; i < segments->segmentCount(); ++i)
            titles << segments->segmentTitle(i);
        return titles.join(QLatin1Char('|'));
    }
    // Widgets of no kind listed above, such as sliders and scroll bars, have no caption to
    // compare.
    return {};
}

// Numbers are counted per host and not handed out again: the first two windows are gone when the
// third opens, and it still becomes "Untitled 3". The test therefore needs a host of its own, as
// windows opened earlier on a common one would shift the numbers.
TEST(MaskWindowTitle, UntitledWindowsAreNumberedFromOneAndFilesByTheirNames)
{
    TestDocumentHost host; // a new application: no window numbered yet
    {
        Window first({}, host);
        Window second({}, host);
        EXPECT_EQ(first->windowTitle(), "Untitled 1");
        EXPECT_EQ(second->windowTitle(), "Untitled 2");
        EXPECT_EQ(first->getPath(), "");
    }
    Window third({}, host);
    EXPECT_EQ(third->windowTitle(), "Untitled 3");

    // The title drops the folder and the last extension only, so icon.big.qlr shows as "icon.big"
    // and a name without a dot stays whole. getPath keeps the full path.
    Window twoDots(QStringLiteral("/tmp/icon.big.qlr"));
    EXPECT_EQ(twoDots->windowTitle(), "icon.big");
    EXPECT_EQ(twoDots->getPath(), "/tmp/icon.big.qlr");
    Window noDot(QStringLiteral("/tmp/plain"));
    EXPECT_EQ(noDot->windowTitle(), "plain");
}

// The table is the expected layout of a new window, so moving, renaming or recaptioning a control
// means changing its row too. Start values that the table has no column for, such as ranges, steps
// and timer periods, are checked one by one after it.
TEST(MaskWindowLayout, EveryControlAtItsPlaceWithItsCaptionAndValue)
{
    Window window;
    QWidget* content = control<QWidget>(*window, "content");
    struct Row {
        const char* name;
        const char* className;
        QRect rect; // window coordinates
        QString text;
        bool enabled; // the control's own flag in a new window
        bool textSize12;
    };
    const Row rows[] = {
        // A new window holds no picture: the settings group is switched off.
        {"SettingsGroupbox", "QGroupBox", {546, 33, 409, 172}, "Icon Settings", false, false},
        {"TransparencyGroupbox", "QGroupBox", {562, 131, 382, 59}, "Edge Transparency", true, true},
        {"TransparencyResetButton", "QPushButton", {875, 159, 60, 22}, "Reset", true, true},
        {"TransparencyField", "QLabel", {570, 159, 38, 20}, "50%", true, true},
        {"TransparencySlider", "DragSlider", {620, 164, 243, 15}, "", true, false},
        {"EdgeDepthPopup", "QComboBox", {640, 92, 80, 20}, "1|2|3|4", true, true},
        {"ConverterLabel", "QLabel", {562, 62, 63, 20}, "Converter:", true, true},
        {"ConverterPopup", "QComboBox", {630, 61, 314, 20}, "Flat Mask|Edge Blend|Grayscale Edge Blend", true, true},
        {"FillCheckBox", "QCheckBox", {740, 93, 123, 20}, "Fill Interior pixels", true, true},
        {"EdgeDepthLabel", "QLabel", {562, 93, 74, 20}, "Edge depth:", true, true},
        {"ImageCanvas", "IconCanvas", {20, 50, 514, 514}, "", true, false},
        // The canvas places its scroll bars inside its edges when it opens.
        {"VImageScrollBar", "QScrollBar", {517, 51, 16, 497}, "", true, false},
        {"HImageScrollbar", "QScrollBar", {21, 547, 497, 16}, "", true, false},
        {"SizePopup",
         "QComboBox",
         {20, 15, 134, 22},
         "512 x 512|256 x 256|128 x 128|48 x 48|32 x 32|24 x 24|16 x 16",
         true,
         false},
        {"ModeSegment", "SegmentedControl", {245, 14, 204, 20}, "Image|Mask|Preview", true, false},
        {"IconSelect", "SegmentedControl", {166, 14, 67, 20}, "<|>", true, false},
        {"NearWhiteGroupbox", "QGroupBox", {546, 299, 409, 172}, "Near White Pixels", false, false},
        {"NearWhiteColorLabel", "QLabel", {562, 429, 147, 20}, "Near white pixel color:", false, false},
        {"NearWhiteColorButton", "SelectColorButton", {721, 429, 38, 20}, "", false, false},
        {"FlashCheckbox", "QCheckBox", {630, 324, 56, 20}, "Flash", false, false},
        {"ShowCheckbox", "QCheckBox", {562, 324, 56, 20}, "Show", true, false},
        {"NearWhiteThresholdGroupbox", "QGroupBox", {562, 356, 382, 61}, "Threshold", false, false},
        {"ThresholdValue", "QLabel", {902, 385, 33, 20}, "255", true, false},
        {"ThresholdUpDownArrows", "UpDownArrows", {880, 385, 13, 23}, "", true, false},
        {"ThresholdSlider", "QSlider", {575, 385, 293, 16}, "", true, false},
        {"ConvertButton", "QPushButton", {864, 429, 80, 22}, "Convert", false, false},
        {"PreviewGroupbox", "QGroupBox", {546, 218, 409, 69}, "Preview", true, false},
        {"PreviewBackgroundLabel", "QLabel", {562, 249, 79, 20}, "Background:", true, false},
        {"PreviewPopupMenu", "QComboBox", {653, 249, 196, 20}, "", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* control = content->findChild<QWidget*>(QString::fromLatin1(row.name));
        // Ends the test for a missing name, because the lines below use the pointer.
        ASSERT_NE(control, nullptr);
        // The meta-object names the widget's real class, which tells the DragSlider of the
        // transparency from the plain QSlider of the threshold.
        EXPECT_STREQ(control->metaObject()->className(), row.className);
        // A widget's own geometry is relative to its parent, and many controls sit inside group
        // boxes, so the position is mapped to the content area before it is compared with the
        // table.
        EXPECT_EQ(QRect(control->mapTo(content, QPoint(0, 0)), control->size()), row.rect);
        EXPECT_EQ(textOf(control), row.text);
        // Asking only up to the parent leaves out the state of the groups around the control.
        // ShowCheckbox counts as enabled here although NearWhiteGroupbox is off, where isEnabled
        // would give false.
        EXPECT_EQ(control->isEnabledTo(control->parentWidget()), row.enabled);
        // A false flag says nothing about the font; it only skips this check.
        if (row.textSize12) {
            EXPECT_EQ(control->font().pixelSize(), 12);
        }
        // Every control lies within its container.
        if (control->parentWidget() != content) {
            EXPECT_TRUE(QRect(QPoint(0, 0), control->parentWidget()->size()).contains(control->geometry()));
        }
    }

    // Each name is the name of one control of the window, by which it is found.
    for (const Row& row : rows)
        EXPECT_EQ(window->findChildren<QObject*>(QString::fromLatin1(row.name)).size(), 1) << row.name;

    // Values of the opened window (preferences at their defaults: grayscale edge blend,
    // edge depth "1", fill on, transparency 50).
    EXPECT_EQ(control<QComboBox>(*window, "ConverterPopup")->currentIndex(), 2);
    EXPECT_EQ(control<QComboBox>(*window, "EdgeDepthPopup")->currentIndex(), 0);
    EXPECT_TRUE(control<QCheckBox>(*window, "FillCheckBox")->isChecked());
    const QSlider* transparency = control<QSlider>(*window, "TransparencySlider");
    // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas of the array would otherwise split the macro's arguments. The order is minimum,
    // maximum, value, single step, page step.
    EXPECT_EQ((std::array{transparency->minimum(), transparency->maximum(), transparency->value(),
                          transparency->singleStep(), transparency->pageStep()}),
              (std::array{0, 100, 50, 1, 10}));
    // With tracking on, the slider reports every move of a drag, which lets the label and the
    // document follow it. The scroll bars below have tracking off and so report a drag only when
    // the handle is let go.
    EXPECT_TRUE(transparency->hasTracking());
    const QSlider* threshold = control<QSlider>(*window, "ThresholdSlider");
    EXPECT_EQ((std::array{threshold->minimum(), threshold->maximum(), threshold->value(), threshold->singleStep(),
                          threshold->pageStep()}),
              (std::array{0, 255, 255, 1, 1}));
    for (QScrollBar* bar :
         {control<QScrollBar>(*window, "VImageScrollBar"), control<QScrollBar>(*window, "HImageScrollbar")}) {
        // isHidden tells that the bars were hidden on purpose. Before Show, isVisible is false for
        // every control and would prove nothing.
        EXPECT_TRUE(bar->isHidden());
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_FALSE(bar->hasTracking());
    }
    EXPECT_EQ(control<QScrollBar>(*window, "HImageScrollbar")->maximum(), 498);
    EXPECT_EQ(control<QComboBox>(*window, "SizePopup")->currentIndex(), 0);
    EXPECT_EQ(control<QComboBox>(*window, "PreviewPopupMenu")->count(), 0);
    EXPECT_FALSE(control<QCheckBox>(*window, "ShowCheckbox")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(*window, "FlashCheckbox")->isChecked());
    EXPECT_EQ(control<SegmentedControl>(*window, "ModeSegment")->selectedSegment(), 0);
    EXPECT_EQ(control<SegmentedControl>(*window, "IconSelect")->selectedSegment(), -1);
    EXPECT_EQ(control<SelectColorButton>(*window, "NearWhiteColorButton")->getColor(), prefs().getNearWhiteColorPref());

    // The two timers start differently: the flash timer waits in Off, while the update timer is
    // already in Multiple when the window opens, since the first pass over the icons begins with
    // the window.
    EXPECT_EQ(control<Gui::Timer>(*window, "FlashTimer")->period(), 500);
    EXPECT_EQ(control<Gui::Timer>(*window, "FlashTimer")->mode(), Gui::Timer::Mode::Off);
    EXPECT_EQ(control<Gui::Timer>(*window, "UpdateTimer")->period(), 333);
    EXPECT_EQ(control<Gui::Timer>(*window, "UpdateTimer")->mode(), Gui::Timer::Mode::Multiple);

    // The window: hidden until shown, a content area of 974 x 584 that cannot be resized,
    // and the application's one menu bar.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(content->size(), QSize(974, 584));
    window->Show();
    // Equal minimum and maximum sizes keep a Qt window from being resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->menuBar()->actions().size(), MaskMenuBar::instance()->menus().size());
}

// The two groups follow different conditions: SettingsGroupbox needs a picture in some icon,
// NearWhiteGroupbox needs one in the icon on show. With a picture only at 48 x 48 and the 512 icon
// showing, the first is on and the second off, until the size pop-up moves to row 3.
TEST(MaskWindowOpening, SevenEmptyIconsLargestShownUnchangedAndGroupsFollowThePictures)
{
    Window window;
    // Ends the test on a wrong count, as the loop below indexes seven icons.
    ASSERT_EQ(document(*window).icons().size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(document(*window).icons()[i].width(), IconSizes[i]);
        EXPECT_EQ(document(*window).icons()[i].height(), IconSizes[i]);
        EXPECT_EQ(document(*window).icons()[i].index(), static_cast<std::int32_t>(i));
        EXPECT_FALSE(document(*window).icons()[i].hasData());
    }
    // The addresses are compared: the canvas points at the document's own icon, not at a copy, so
    // that icon must stay in its place while it is on show.
    EXPECT_EQ(canvas(*window)->currentIcon(), &document(*window).icons()[0]);
    EXPECT_FALSE(window->ContentsChanged());
    EXPECT_FALSE(document(*window).hasIcons());
    EXPECT_TRUE(canvas(*window)->pasteEnabled());

    put(*window, 3, Picture::create(48, 48, 0xFF0000));
    EXPECT_TRUE(control<QGroupBox>(*window, "SettingsGroupbox")->isEnabled());
    EXPECT_FALSE(control<QGroupBox>(*window, "NearWhiteGroupbox")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(*window, "ShowCheckbox")->isEnabled()); // its own flag is on, its group's off

    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(3);
    EXPECT_EQ(canvas(*window)->currentIcon()->index(), 3);
    EXPECT_TRUE(control<QGroupBox>(*window, "NearWhiteGroupbox")->isEnabled());
    EXPECT_TRUE(control<QGroupBox>(*window, "SettingsGroupbox")->isEnabled());
}

// The preferences count converter and edge depth from 1, the pop-ups and the document from 0, so
// converter 2 and depth 4 become the indices 1 and 3. Transparency passes unchanged from 0 to 100,
// both ends included. A value outside its range gives way to the default and not to the nearest
// limit: 101 becomes 50, not 100.
TEST(MaskWindowOpening, TheControlsShowTheDocumentsSettingsAndPreferencesAreBroughtIntoRange)
{
    struct Case {
        std::int32_t converterPref, edgeDepthPref, transparencyPref;
        bool fillPref;
        int converterIndex, depthIndex, transparency;
    };
    const Case cases[] = {
        // The first rows, which the pop-up menus already show when the defaults arrive.
        {1, 1, 50, false, 0, 0, 50},
        {2, 4, 0, true, 1, 3, 0},
        {3, 2, 100, true, 2, 1, 100},
        // Out of range: the defaults (grayscale edge blend, "1", 50).
        {0, 0, -1, false, 2, 0, 50},
        {7, 5, 101, true, 2, 0, 50},
    };
    PreferenceReset reset;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.converterPref << " " << c.edgeDepthPref << " " << c.transparencyPref);
        // The preferences have to be written before the window is built, because it takes its
        // start values from them on opening.
        prefs().setConverterPref(c.converterPref);
        prefs().setEdgeDepthPref(c.edgeDepthPref);
        prefs().setTransparencyPref(c.transparencyPref);
        prefs().setFillInteriorPixelsPref(c.fillPref);
        Window window;
        EXPECT_EQ(control<QComboBox>(*window, "ConverterPopup")->currentIndex(), c.converterIndex);
        EXPECT_EQ(control<QComboBox>(*window, "EdgeDepthPopup")->currentIndex(), c.depthIndex);
        EXPECT_EQ(control<QSlider>(*window, "TransparencySlider")->value(), c.transparency);
        EXPECT_EQ(control<QCheckBox>(*window, "FillCheckBox")->isChecked(), c.fillPref);
        // The document is checked apart from the controls. In the first case both pop-ups already
        // stand at row 0, so Qt sends no index change, and the values must reach the document
        // without one.
        EXPECT_EQ(static_cast<int>(static_cast<Converter::ConverterType>(settings(*window).converter)),
                  c.converterIndex);
        EXPECT_EQ(settings(*window).depth, c.depthIndex);
        EXPECT_EQ(settings(*window).transparency, c.transparency);
        EXPECT_EQ(settings(*window).fill, c.fillPref);
        EXPECT_EQ(settings(*window).converter, c.converterIndex);
        EXPECT_EQ(control<QLabel>(*window, "TransparencyField")->text(), QString::number(c.transparency) + "%");
        // Taking over preferences is no edit, even when it moves the controls away from their
        // first rows.
        EXPECT_FALSE(window->ContentsChanged());
    }
}

// Each change must have reached the document when the setter returns, as no events are processed
// between a change and its check.
TEST(MaskWindowSettings, ControlChangesReachTheDocumentAndMarkIt)
{
    Window window;
    put(*window, 0, Picture::create(512, 512, 0x00FF00));
    control<QComboBox>(*window, "ConverterPopup")->setCurrentIndex(1);
    EXPECT_EQ(static_cast<Converter::ConverterType>(settings(*window).converter), Converter::ConverterType::edgeBlend);
    EXPECT_TRUE(window->ContentsChanged());
    EXPECT_NE(document(*window).icons()[0].mask(), nullptr); // the icon on show is recomputed at once
    control<QComboBox>(*window, "EdgeDepthPopup")->setCurrentIndex(3);
    EXPECT_EQ(settings(*window).depth, 3);
    control<QCheckBox>(*window, "FillCheckBox")->setChecked(false);
    EXPECT_FALSE(settings(*window).fill);
    control<QSlider>(*window, "TransparencySlider")->setValue(70);
    EXPECT_EQ(settings(*window).transparency, 70);
    EXPECT_EQ(control<QLabel>(*window, "TransparencyField")->text(), "70%");
}

// Goes through four closings: unchanged, changed while the application quits, changed but
// cancelled, and changed and confirmed. An answer is given before each close that asks, because
// the question is put and answered within that call. The list of questions keeps growing, so the
// second one brings its size to 2.
TEST(MaskWindowClosing, AsksOnlyWhenChangedAndCancelKeepsTheWindow)
{
    auto answers = std::make_shared<Gui::AnsweringDialogs>();
    Gui::ScopedDialogs scoped(answers);
    TestDocumentHost host;

    Window unchanged({}, host);
    unchanged->Show();
    // The address is kept because unchanged.w turns null once the window is deleted. It serves
    // only for comparison with the host's list and must not be followed after that.
    MaskWindow* const unchangedWindow = unchanged.w;
    EXPECT_TRUE(unchanged->close());
    // A closed window is deleted later, through the event loop, so the deferred deletes have to be
    // run before w can be seen to be null.
    DocumentTests::flushDeletes();
    EXPECT_TRUE(answers->questions().empty());
    EXPECT_EQ(unchanged.w, nullptr);
    EXPECT_EQ(host.closed, std::vector<MaskWindow*>{unchangedWindow}); // the application forgets it

    // While the application quits, a changed window closes without asking.
    host.quitting = true;
    Window quitting({}, host);
    document(*quitting).markChanged(true);
    EXPECT_TRUE(quitting->close());
    EXPECT_TRUE(answers->questions().empty());
    // Switched back, or the next window would close without the question that the rest of the test
    // is about.
    host.quitting = false;

    Window changed({}, host);
    changed->Show();
    document(*changed).markChanged(true);
    answers->answerMessage(Gui::MessageButton::Cancel);
    EXPECT_FALSE(changed->close());
    ASSERT_EQ(answers->questions().size(), 1u);
    // This refers into the list of recorded questions, so it is read before the next question is
    // added, which may move the entries.
    const Gui::MessageRequest& asked = answers->questions()[0].message;
    EXPECT_EQ(asked.message, "There are unsaved changes to this window.");
    EXPECT_EQ(asked.explanation, "Are you sure you want to close this window?");
    EXPECT_EQ(asked.actionCaption, "Close");
    EXPECT_TRUE(changed->isVisible());
    EXPECT_TRUE(changed->ContentsChanged());
    // A cancelled close leaves the window in use, so its update timer must still be going and must
    // not have been stopped ahead of the answer.
    EXPECT_EQ(control<Gui::Timer>(*changed, "UpdateTimer")->mode(), Gui::Timer::Mode::Multiple);

    answers->answerMessage(Gui::MessageButton::Action);
    // A QPointer becomes null by itself when its object is deleted, so it can be tested after the
    // window is gone. The timers are fetched now, while the window can still be searched by name.
    QPointer<MaskWindow> closing = changed.w.data();
    Gui::Timer* updateTimer = control<Gui::Timer>(*changed, "UpdateTimer");
    Gui::Timer* flashTimer = control<Gui::Timer>(*changed, "FlashTimer");
    // Closing by menu command has to put the same question as close(); the result tells that the
    // command was handled.
    EXPECT_TRUE(changed->handleMenuCommand(QStringLiteral("FileClose")));
    EXPECT_EQ(answers->questions().size(), 2u);
    ASSERT_NE(closing, nullptr); // deleted on the event loop
    // The timers stop during the close and not with the deletion, so no tick reaches a window that
    // is waiting to be deleted. Both pointers are used only up to flushDeletes.
    EXPECT_EQ(updateTimer->mode(), Gui::Timer::Mode::Off);
    EXPECT_EQ(flashTimer->mode(), Gui::Timer::Mode::Off);
    DocumentTests::flushDeletes();
    EXPECT_EQ(closing, nullptr);
}

// Puts a picture with a white border into every icon, so each has a mask to compute.
void fillAllIcons(MaskWindow& window)
{
    for (std::size_t i = 0; i < IconSizes.size(); ++i) {
        auto picture = Picture::create(IconSizes[i], IconSizes[i], White);
        // Half the size puts the dot at (256, 256) in the largest icon and at (8, 8) in the 16 x
        // 16 one.
        picture->setPixel(IconSizes[i] / 2, IconSizes[i] / 2, 0xFF0000);
        put(window, i, picture);
    }
}

// Calls the timer's action directly, so the test neither waits nor gets extra ticks, as no events
// are processed. Tick n reaches icon n - 1: after tick 3 the icons 0 to 2 have masks and 3 to 6
// have none. The seventh tick ends the pass, stops the timer and puts updateIndex back to 0, where
// the next pass starts.
TEST(MaskWindowBackgroundPass, OneIconPerTickLargestFirstThenStops)
{
    Window window;
    fillAllIcons(*window.w);
    // Flat: opaque centre, transparent border. Of the icons only the one on show, the largest,
    // is recomputed before the ticks, as the canvas shows it.
    SettingsState flat = document(*window).settings();
    // Only the converter is replaced in the copy, so depth, fill and transparency go back to the
    // document as they were.
    flat.converter = static_cast<std::int32_t>(Converter::ConverterType::flat);
    document(*window).changeSettings(flat);
    // The pass that started with the window has made no tick yet.
    ASSERT_EQ(document(*window).updateIndex(), 0);
    for (int tick = 1; tick <= 7; ++tick) {
        window->UpdateTimer_Action();
        for (int i = 0; i < 7; ++i) {
            const PicturePtr& mask = document(*window).icons()[static_cast<std::size_t>(i)].mask();
            EXPECT_EQ(mask != nullptr, i < tick) << "tick " << tick << ", icon " << i;
        }
        EXPECT_EQ(control<Gui::Timer>(*window, "UpdateTimer")->isRunning(), tick < 7) << "tick " << tick;
    }
    EXPECT_EQ(document(*window).updateIndex(), 0);
    // Computed with the window's settings: the flat mask of a white-bordered dot.
    const ImageItem& smallest = document(*window).icons()[6];
    // In a mask, white stands for transparent and black for opaque. The corner belongs to the
    // white border, and (8, 8) is the red dot of the 16 x 16 icon.
    EXPECT_EQ(smallest.mask()->pixel(0, 0), White);
    EXPECT_EQ(smallest.mask()->pixel(8, 8), Black);
}

// Runs the same pass by the real timer, to show that it ticks without help from the test and stops
// once the last icon is done.
TEST(MaskWindowBackgroundPass, TheRunningTimerWalksTheIconsAndStopsByItself)
{
    Window window;
    fillAllIcons(*window.w);
    // The window's timer (333 ms, as the layout gives it) with a short period, so the pass
    // takes a few milliseconds.
    constexpr int period = 5;
    control<Gui::Timer>(*window, "UpdateTimer")->setPeriod(period);
    QElapsedTimer clock;
    clock.start();
    // The limit of 5000 ms makes a timer that never stops fail the check below instead of hanging
    // the test. The short sleep keeps the loop from using the processor without pause.
    while (control<Gui::Timer>(*window, "UpdateTimer")->isRunning() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    EXPECT_FALSE(control<Gui::Timer>(*window, "UpdateTimer")->isRunning());
    // Seven ticks have six gaps of 5 ms between them, so the pass takes at least 30 ms. The wait
    // before the first tick is not counted, because the timer was running before the clock
    // started.
    EXPECT_GE(clock.elapsed(), 6 * period);
    for (const ImageItem& item : document(*window).icons())
        EXPECT_NE(item.mask(), nullptr);
    // Computing masks in the background is no edit, so it must not lead to a question when the
    // window closes.
    EXPECT_FALSE(window->ContentsChanged());
}

// Loading moves the same controls as a user does, but it sets the starting state of the document
// and is not an edit, so the window must come out unchanged.
TEST(MaskWindowDocument, LoadDataFillsIconsAndControlsAndLeavesItUnchanged)
{
    QuillaryFile file;
    file.setVersion("1.0.0");
    // Sizes run 512, 256, 128 and on down, so this picture belongs to the icon with index 2.
    file.setImage(Picture::create(128, 128, 0x0000FF), 128);
    // The order is fill, converter, depth, transparency. The numbers count from 0, unlike those in
    // the preferences, so depth 2 selects the row "3".
    file.setSettings({false, 0, 2, 30});
    Window window;
    window->loadData(DocumentContent::fromFile(file));
    EXPECT_TRUE(document(*window).icons()[2].hasData());
    EXPECT_FALSE(document(*window).icons()[0].hasData());
    EXPECT_EQ(control<QComboBox>(*window, "ConverterPopup")->currentIndex(), 0);
    EXPECT_EQ(control<QComboBox>(*window, "EdgeDepthPopup")->currentIndex(), 2);
    EXPECT_EQ(control<QSlider>(*window, "TransparencySlider")->value(), 30);
    EXPECT_FALSE(control<QCheckBox>(*window, "FillCheckBox")->isChecked());
    EXPECT_EQ(static_cast<Converter::ConverterType>(settings(*window).converter), Converter::ConverterType::flat);
    EXPECT_EQ(settings(*window).depth, 2);
    EXPECT_EQ(settings(*window).transparency, 30);
    EXPECT_FALSE(settings(*window).fill);
    EXPECT_TRUE(control<QGroupBox>(*window, "SettingsGroupbox")->isEnabled());
    EXPECT_FALSE(window->ContentsChanged());
}

} // namespace
