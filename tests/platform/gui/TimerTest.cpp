/*
 * Checks when a timer fires, when it stops and what happens if its action throws. The actions run
 * from the event loop, so each test counts them in a local variable while QTest's waits keep the
 * loop turning.
 */
#include "platform/gui/Timer.h"
#include "platform/gui/ExceptionGuard.h"

#include "support/GuiTestApp.h"

#include <QElapsedTimer>
#include <QTest>

#include <stdexcept>

namespace {

using Mode = Gui::Timer::Mode;

TEST(Timer, SingleModeFiresOnceAndTurnsItselfOff)
{
    int fired = 0;
    Gui::Timer timer(5, Mode::Single, [&](Gui::Timer& t) {
        ++fired;
        EXPECT_EQ(t.mode(), Mode::Off); // already off while its action runs
    });
    EXPECT_TRUE(timer.isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired > 0; }, 2000));
    // Eight periods more, time enough for a second firing to show.
    QTest::qWait(40);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timer.mode(), Mode::Off);
}

TEST(Timer, MultipleModeFiresUntilSwitchedOff)
{
    int fired = 0;
    Gui::Timer timer;
    timer.setPeriod(5);
    timer.setAction([&](Gui::Timer& t) {
        if (++fired == 3)
            t.setMode(Mode::Off); // as the background recompute stops itself
    });
    EXPECT_FALSE(timer.isRunning()); // a new timer is off
    QTest::qWait(20);
    EXPECT_EQ(fired, 0);
    timer.setMode(Mode::Multiple);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired >= 3; }, 2000));
    QTest::qWait(40);
    EXPECT_EQ(fired, 3);
}

TEST(Timer, SettingTheRunningModeAgainDoesNotRestartTheCount)
{
    // The period is far longer than the 20 ms between settings, and the limit of 1000 ms leaves
    // room for a slow machine.
    int fired = 0;
    Gui::Timer timer(150, Mode::Multiple, [&](Gui::Timer&) { ++fired; });
    // Set every 20 ms, as every change of a document window does; a restart each time would
    // keep the timer from ever firing.
    QElapsedTimer clock;
    clock.start();
    while (fired == 0 && clock.elapsed() < 2000) {
        timer.setMode(Mode::Multiple);
        QTest::qWait(20);
    }
    EXPECT_GE(fired, 1);
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(Timer, AnActionThatFailsIsReportedAndTheTimerGoesOn)
{
    int reported = 0;
    const auto previous = Gui::setUnhandledExceptionHandler([&](std::exception_ptr) {
        ++reported;
        return true;
    });
    int fired = 0;
    Gui::Timer timer(5, Mode::Multiple, [&](Gui::Timer&) {
        ++fired;
        throw std::runtime_error("tick failed");
    });
    // The result is kept and checked at the end: an ASSERT here would return early and leave a
    // handler installed that refers to this test's locals.
    const bool twice = QTest::qWaitFor([&] { return fired >= 2; }, 2000);
    // Off before the old handler returns, so that no later failure reaches that one and the counts
    // stay equal.
    timer.setMode(Mode::Off);
    Gui::setUnhandledExceptionHandler(previous);
    EXPECT_TRUE(twice);
    EXPECT_EQ(reported, fired);
}

} // namespace
