/*
 * Builds a real App in each test, without the shell fixture, to check that it is the one instance,
 * carries preferences to and from the defaults store, and ends its event loop on a kill request.
 */
#include "app/App.h"
#include "shell/AuxMisc.h"
#include "support/MemoryUserDefaults.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {
struct AppTest : ::testing::Test {
    static void SetUpTestSuite() { qputenv("QT_QPA_PLATFORM", "offscreen"); }
    // Qt keeps references to argc and argv, so they are members that outlive the App made in a
    // test body.
    int argc = 1;
    char name[9] = "quillary";
    char* argv[2] = {name, nullptr};
};
} // namespace

TEST_F(AppTest, CarriesTheCachedPreferences)
{
    App app(argc, argv);
    EXPECT_EQ(App::instance(), &app);
    auto defaults = std::make_shared<MemoryUserDefaults>();
    app.initPreferences(defaults);
    EXPECT_EQ(App::instance()->getTransparencyPref(), 50);
    App::instance()->setNearWhiteColorPref(rgb(9, 8, 7));
    EXPECT_EQ(defaults->stored[QStringLiteral("Quillary")].value(QStringLiteral("NearWhiteColor")), "9 8 7");
}

TEST_F(AppTest, KillQuitsTheEventLoopWithCodeZero)
{
    App app(argc, argv);
    AuxMisc::kill(); // asked before the loop runs: the request waits for it
    // Ends the loop with 99 after five seconds, so a lost request fails the test instead of
    // hanging it.
    QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(app.exec(), 0);
}
