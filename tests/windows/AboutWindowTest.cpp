#include "support/GuiTestApp.h"

#include "platform/gui/Timer.h"
#include "shell/AuxMisc.h"
#include "shell/Resources.h"
#include "windows/AboutWindow.h"

#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Ends a modal wait that would otherwise hang the test.
void watchdog(QWidget* window)
{
    // The pointer turns null when the window is destroyed, so the timer cannot call close() on a
    // dead window.
    QPointer<QWidget> guarded = window;
    QTimer::singleShot(5000, [guarded] {
        ADD_FAILURE() << "the About box did not close";
        if (guarded)
            guarded->close();
    });
}

struct WithoutSplash : ::testing::Test {
    void SetUp() override
    {
        // The folder is empty, so no picture can be found in it; one remembered from an earlier
        // test has to be forgotten as well.
        setResourceFolder(empty.path());
        forgetSplashScreen();
    }
    void TearDown() override
    {
        setResourceFolder({});
        forgetSplashScreen();
    }
    QTemporaryDir empty;
};

} // namespace

TEST_F(WithoutSplash, TheSplashClosesByItselfAfterItsDelay)
{
    // The standard delay is only read from the timer, not waited for.
    AboutWindow standard(true);
    EXPECT_EQ(standard.CloseTimer()->period(), 4000);
    EXPECT_EQ(standard.CloseTimer()->mode(), Gui::Timer::Mode::Single);

    // The lower bound of 50 leaves the 60 ms timer some slack. The upper bound of 4000 tells the
    // given delay from the standard one and lies below the watchdog's 5000.
    AboutWindow splash(true, 60);
    watchdog(&splash);
    QElapsedTimer clock;
    clock.start();
    splash.ShowModal();
    EXPECT_GE(clock.elapsed(), 50);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_FALSE(splash.isVisible());
}

TEST_F(WithoutSplash, TheAboutBoxHasNoTimerAndAClickClosesIt)
{
    AboutWindow about(false);
    EXPECT_EQ(about.CloseTimer()->mode(), Gui::Timer::Mode::Off);
    watchdog(&about);
    // Runs inside ShowModal()'s event loop, 50 ms after it was queued.
    QTimer::singleShot(50, &about, [&] { QTest::mouseClick(&about, Qt::LeftButton, {}, {10, 10}); });
    QElapsedTimer clock;
    clock.start();
    about.ShowModal();
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(WithoutSplash, WithoutAPictureItOpensAtItsBuiltSizeWithItsTexts)
{
    AboutWindow about(false);
    about.show();
    EXPECT_FALSE(about.hasBackdrop());
    EXPECT_EQ(about.size(), QSize(602, 344));
    EXPECT_EQ(about.windowTitle(), "About Quillary");
    EXPECT_EQ(about.VersionLabel()->text(), "Version " + AuxMisc::createVersionString());
    EXPECT_EQ(about.VersionLabel()->geometry(), QRect(427, 144, 149, 56));
    EXPECT_TRUE(about.CopyrightLabel()->text().contains(QString::number(std::max(QDate::currentDate().year(), 2011))));
    EXPECT_EQ(about.CopyrightLabel()->geometry(), QRect(32, 314, 434, 23));
    about.close();
}

// The window opens at the splash picture's size, read from the file's header; the picture is
// decoded when the window first paints, and painted as it is.
TEST(AboutWindow, OpensAtTheSplashPicturesSizeAndPaintsItOnceShown)
{
    setResourceFolder(QUILLARY_TEST_RESOURCES);
    forgetSplashScreen();
    AboutWindow about(false);
    about.show();
    EXPECT_EQ(about.size(), QSize(602, 344));
    // Checked before grab(), which forces the first paint and with it the decoding.
    EXPECT_FALSE(about.hasBackdrop());
    const QImage painted = about.grab().toImage();
    ASSERT_TRUE(about.hasBackdrop());
    const PicturePtr splash = SplashScreen();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(QSize(splash->width(), splash->height()), about.size());
    // Two points lie 5 pixels in from opposite corners of the 602 x 344 picture, one well inside.
    // The mask drops the alpha byte that QImage adds.
    for (const QPoint at : {QPoint(5, 5), QPoint(300, 100), QPoint(597, 339)})
        EXPECT_EQ(painted.pixel(at) & 0xFFFFFFu, splash->pixel(at.x(), at.y())) << at.x() << "," << at.y();
    about.close();
    setResourceFolder({});
    forgetSplashScreen();
}

TEST(AboutWindow, TheCopyrightLineTakesTheYearAtItsFirstPercentSign)
{
    struct Case {
        const char* design;
        int year;
        const char* expected;
    };
    // Years before 2011 are raised to 2011, and a second percent sign stays as it is.
    const Case cases[] = {
        {"Copyright % Q", 2009, "Copyright 2011 Q"},
        {"Copyright % Q", 2011, "Copyright 2011 Q"},
        {"Copyright % Q", 2031, "Copyright 2031 Q"},
        {"% and %", 2030, "2030 and %"},
        {"no sign", 2030, "no sign"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AboutWindow::copyrightText(c.design, c.year), c.expected) << c.design;
}
