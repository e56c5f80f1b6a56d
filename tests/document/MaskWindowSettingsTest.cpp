/*
 * Drives the edge settings of a mask window through its own widgets and checks that the document,
 * the label, the undo stack and the icon masks follow. The cases of the first three tests run in
 * one order: open a window, call fillAndSettle, keep the masks, act on a control, then ask
 * recomputedSince which icons were computed anew. Undo comes last in a case, since it puts the old
 * settings back and would spoil the earlier checks. Clicks, drags, keys, the wheel and plain
 * setter calls are tried apart, because they differ in when a snapshot is taken.
 */
#include "DocumentTestHost.h"
#include "EditTestSupport.h"

#include "canvas/IconCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

using DocumentTests::AllSeven;
using DocumentTests::control;
using DocumentTests::document;
using DocumentTests::NoneOfSeven;
using DocumentTests::settings;
using DocumentTests::Window;

// One body checks every command, so a new command needs only a row in the table. Each case must
// end with exactly one undo entry, and undoing it must bring back both the document's settings and
// the controls that show them.
TEST(MaskWindowSettings, EachCommandSnapshotsTheOldValueRecomputesEveryIconAndMarksTheDocument)
{
    struct Case {
        const char* what;
        std::function<void(MaskWindow&)> before; // brings the setting to its old value
        std::function<void(MaskWindow&)> act;
        std::function<bool(const SettingsState&)> changedTo;
    };
    const Case cases[] = {
        {"converter", nullptr, [](MaskWindow& w) { control<QComboBox>(w, "ConverterPopup")->setCurrentIndex(0); },
         [](const SettingsState& s) { return s.converter == 0; }},
        // "2" after "1": a change, although the masks stay the same.
        {"edge depth", nullptr, [](MaskWindow& w) { control<QComboBox>(w, "EdgeDepthPopup")->setCurrentIndex(1); },
         [](const SettingsState& s) { return s.depth == 1; }},
        {"fill", nullptr, [](MaskWindow& w) { control<QCheckBox>(w, "FillCheckBox")->click(); },
         [](const SettingsState& s) { return !s.fill; }},
        {"reset", [](MaskWindow& w) { control<QSlider>(w, "TransparencySlider")->setValue(70); },
         [](MaskWindow& w) { control<QPushButton>(w, "TransparencyResetButton")->click(); },
         [](const SettingsState& s) { return s.transparency == 50; }},
        // Reset at 50 still takes a snapshot and recomputes every icon.
        {"reset at 50", nullptr, [](MaskWindow& w) { control<QPushButton>(w, "TransparencyResetButton")->click(); },
         [](const SettingsState& s) { return s.transparency == 50; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window window;
        // Rows with nullptr leave this std::function empty, and calling an empty one would throw
        // std::bad_function_call.
        if (c.before)
            c.before(*window.w);
        // The old value is in place before the icons are filled, so the settings and masks kept
        // below describe the state just before the command. In the "reset" case that is a
        // transparency of 70, which the button turns into 50.
        DocumentTests::fillAndSettle(*window.w);
        const SettingsState old = settings(*window);
        const auto masks = DocumentTests::masks(*window.w);

        c.act(*window.w);
        EXPECT_TRUE(c.changedTo(settings(*window)));
        EXPECT_EQ(document(*window).undoStack().count(), 1);
        EXPECT_TRUE(window->ContentsChanged());
        // The wait cursor must be gone by the time the control's handler has returned.
        EXPECT_FALSE(Gui::WaitCursor::isSet());
        EXPECT_EQ(control<QLabel>(*window, "TransparencyField")->text(),
                  QString::number(settings(*window).transparency) + "%");
        // What counts is that a mask was computed again, not that it looks different: a reset from
        // 50 to 50 leaves the settings alone, and all seven icons must still be reported.
        EXPECT_EQ(DocumentTests::recomputedSince(*window.w, masks), AllSeven);

        // The snapshot holds the value from before the command.
        window->_EditUndo_Action();
        EXPECT_EQ(settings(*window), old);
        // Pop-up rows and document values share zero-based numbers, so they compare directly: the
        // edge depth row "2" is stored as 1.
        EXPECT_EQ(control<QComboBox>(*window, "ConverterPopup")->currentIndex(), old.converter);
        EXPECT_EQ(control<QComboBox>(*window, "EdgeDepthPopup")->currentIndex(), old.depth);
        EXPECT_EQ(control<QCheckBox>(*window, "FillCheckBox")->isChecked(), old.fill);
        EXPECT_EQ(control<QSlider>(*window, "TransparencySlider")->value(), old.transparency);
    }
}

// A drag is one command however many moves it has. The transparency follows each move, but the
// masks and the undo entry wait for the release, and come only if the value then differs from the
// one at the press. With the moves 100 and -30 the slider passes 41 and ends at 0, and undo
// returns to 50, not to 41.
TEST(MaskWindowSettings, SlowDragsRecomputeOnceAtTheReleaseOfAChange)
{
    struct Case {
        const char* what;
        std::vector<int> moves; // x positions, in the slider's own pixels, between press and release
        int value;              // after the release
        bool snapshot;
        bool changed;
    };
    // The slider is 243 pixels wide and runs from 0 to 100, so a position x gives x * 100 / 243,
    // cut to a whole number: 121 gives 49.79 and so 49, while 122 gives 50.2 and so 50. Positions
    // outside the slider stop at 0 or 100.
    const Case cases[] = {
        {"beyond the left end", {100, -30}, 0, true, true},
        {"to the left end", {0}, 0, true, true},
        {"to the right end", {243}, 100, true, true},
        {"beyond the right end", {200, 400}, 100, true, true},
        {"within the slider, truncated", {121}, 49, true, true},
        // Away and back: nothing to recompute or undo, but the value went through changes.
        {"away and back", {30, 122}, 50, false, true},
        {"press and release without a move", {}, 50, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window window;
        DocumentTests::fillAndSettle(*window.w);
        const auto masks = DocumentTests::masks(*window.w);
        QSlider* slider = control<QSlider>(*window, "TransparencySlider");
        const int y = slider->height() / 2;

        // The press neither pages nor jumps.
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(10, y));
        // The press is at x = 10. A jump there would give 4, and a page step towards it 40.
        EXPECT_EQ(slider->value(), 50);
        for (const int x : c.moves) {
            QTest::mouseMove(slider, QPoint(x, y));
            // While the drag goes on, the label and the document follow; no mask is recomputed.
            EXPECT_EQ(settings(*window).transparency, slider->value());
            EXPECT_EQ(control<QLabel>(*window, "TransparencyField")->text(), QString::number(slider->value()) + "%");
            EXPECT_EQ(document(*window).undoStack().count(), 0);
        }
        // Compared while the button is still down, because the release may replace the masks.
        if (!c.moves.empty()) {
            EXPECT_EQ(DocumentTests::masks(*window.w), masks);
        }
        // The release happens where the last move ended, or at the press point, so it adds no
        // movement of its own.
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(c.moves.empty() ? 10 : c.moves.back(), y));

        EXPECT_EQ(slider->value(), c.value);
        EXPECT_EQ(settings(*window).transparency, c.value);
        EXPECT_EQ(document(*window).undoStack().count(), c.snapshot ? 1 : 0);
        // Being marked as changed and being undoable are separate: going to 12 and back to 50
        // marks the document but leaves no undo entry.
        EXPECT_EQ(window->ContentsChanged(), c.changed);
        EXPECT_FALSE(Gui::WaitCursor::isSet());
        EXPECT_EQ(DocumentTests::recomputedSince(*window.w, masks), c.snapshot ? AllSeven : NoneOfSeven);
        if (c.snapshot) {
            window->_EditUndo_Action();
            EXPECT_EQ(slider->value(), 50);
            EXPECT_EQ(settings(*window).transparency, 50);
        }
    }
}

// Unlike a move within a drag, one key press or wheel notch is a finished change, so each takes
// its snapshot and recomputes at once. From 50, the right arrow adds the single step of 1 and Page
// Down takes off the page step of 10.
TEST(MaskWindowSettings, KeyboardAndWheelStepsRecomputeAndCanBeUndone)
{
    struct Case {
        const char* what;
        std::function<void(QSlider*)> step;
        int value;
    };
    const Case cases[] = {
        {"right arrow", [](QSlider* s) { QTest::keyClick(s, Qt::Key_Right); }, 51},
        {"page down", [](QSlider* s) { QTest::keyClick(s, Qt::Key_PageDown); }, 40},
        {"wheel",
         [](QSlider* s) {
             const QPointF at(s->width() / 2.0, s->height() / 2.0);
             // Qt gives the wheel angle in eighths of a degree, so 120 is 15 degrees, one notch of
             // a common mouse. The pixel delta stays empty, which leaves the slider only the angle
             // to go by.
             QWheelEvent wheel(at, s->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
             QApplication::sendEvent(s, &wheel);
         },
         53}, // one notch: three lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window window;
        DocumentTests::fillAndSettle(*window.w);
        const auto masks = DocumentTests::masks(*window.w);
        c.step(control<QSlider>(*window, "TransparencySlider"));
        EXPECT_EQ(control<QSlider>(*window, "TransparencySlider")->value(), c.value);
        EXPECT_EQ(settings(*window).transparency, c.value);
        EXPECT_EQ(control<QLabel>(*window, "TransparencyField")->text(), QString::number(c.value) + "%");
        EXPECT_TRUE(window->ContentsChanged());
        EXPECT_FALSE(Gui::WaitCursor::isSet());
        EXPECT_EQ(DocumentTests::recomputedSince(*window.w, masks), AllSeven);
        // An assertion that ends the test, since the undo below says something about this step
        // only if its snapshot is the one entry on the stack.
        ASSERT_EQ(document(*window).undoStack().count(), 1);
        window->_EditUndo_Action();
        EXPECT_EQ(control<QSlider>(*window, "TransparencySlider")->value(), 50);
    }

    // A step at the end of the range moves nothing and takes no snapshot.
    Window window;
    DocumentTests::fillAndSettle(*window.w);
    // Setting the slider from code adds no undo entry here, so the count of 0 covers the jump to
    // 100 as well as the key press that cannot go any further.
    control<QSlider>(*window, "TransparencySlider")->setValue(100);
    QTest::keyClick(control<QSlider>(*window, "TransparencySlider"), Qt::Key_Right);
    EXPECT_EQ(document(*window).undoStack().count(), 0);
}

TEST(MaskWindowSettings, ControlsSetFromCodeWriteTheDocument)
{
    Window window;
    control<QComboBox>(*window, "ConverterPopup")->setCurrentIndex(1);
    control<QComboBox>(*window, "EdgeDepthPopup")->setCurrentIndex(3);
    control<QCheckBox>(*window, "FillCheckBox")->setChecked(false);
    control<QSlider>(*window, "TransparencySlider")->setValue(20);
    EXPECT_EQ(static_cast<Converter::ConverterType>(settings(*window).converter), Converter::ConverterType::edgeBlend);
    EXPECT_EQ(settings(*window).converter, 1);
    EXPECT_EQ(control<QComboBox>(*window, "ConverterPopup")->currentIndex(), 1);
    EXPECT_EQ(control<QComboBox>(*window, "EdgeDepthPopup")->currentIndex(), 3);
    EXPECT_FALSE(control<QCheckBox>(*window, "FillCheckBox")->isChecked());
    EXPECT_EQ(control<QLabel>(*window, "TransparencyField")->text(), "20%");
    // The members are given in the order fill, converter, depth, transparency.
    EXPECT_EQ(settings(*window), (SettingsState{false, 1, 3, 20}));
    // Set from code, the controls raise their handlers as a user's change does, snapshots
    // included; the stack keeps the last.
    EXPECT_EQ(document(*window).undoStack().count(), 1);

    // An index outside the converters leaves the document's converter as it was.
    control<QComboBox>(*window, "ConverterPopup")->setCurrentIndex(7);
    // The pop-up has three rows, so 7 clears its selection to -1. That must not be stored as a
    // converter, and the edge blend chosen above stays.
    EXPECT_EQ(static_cast<Converter::ConverterType>(settings(*window).converter), Converter::ConverterType::edgeBlend);
}

} // namespace
