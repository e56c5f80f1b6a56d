/*
 * Exercises application start-up, its failure paths and its exit statuses. The ShellTest cases
 * inspect an application that the fixture hands over, while the StartupRun cases prepare their
 * surroundings first and then call runQuillary, whose return value is the exit status under test.
 * Messages meant for the user end up in answers->questions(), which the tests read once the run is
 * over. Work that must happen while the event loop runs is queued beforehand on timers.
 */
#include "app/Startup.h"
#include "ShellFixture.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/pluginhost/PluginEntryTable.h"
#include "shell/FileTypes.h"
#include "shell/Resources.h"
#include "support/QtTestSupport.h"
#include "support/WatchedPipe.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

TEST_F(ShellTest, StartUpBindsThePluginAndMakesFileTypesMenuBarAndHandlersBeforeAnyWindow)
{
    ASSERT_NE(app->pluginEntries(), nullptr);
    EXPECT_TRUE(app->pluginEntries()->unboundEntries().empty());

    struct Row {
        const char* name;
        const char* extensions;
        const char* type;
        const char* creator;
    };
    // Compared with FileTypes::all() index by index, so the order of the rows matters as much as
    // their contents.
    const Row rows[] = {
        {"text", "", "TEXT", "R*ch"},
        {"special/any", "", "????", "????"},
        {"image/pict", ".pict;.pic;.pct", "PICT", "????"},
        {"icns", ".icns", "????", "????"},
        {"qlr", ".qlr", "mkdc", "qLry"},
        {"ico", ".ico", "", ""},
    };
    // Has to stop the test on a mismatch: the loop below indexes all() by the row count and would
    // run past the end of a shorter list.
    ASSERT_EQ(FileTypes::all().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const FileType& t = FileTypes::all()[i];
        EXPECT_EQ(t.Name, rows[i].name);
        EXPECT_EQ(t.Extensions, rows[i].extensions);
        EXPECT_EQ(t.MacType, rows[i].type);
        EXPECT_EQ(t.MacCreator, rows[i].creator);
    }
    // Matching ignores case and looks at the end of the name only: ".QLR" fits, whereas
    // "a.qlr.png" contains ".qlr" but ends in something else.
    EXPECT_TRUE(FileTypes::type("qlr").matches("/tmp/A.QLR"));
    EXPECT_FALSE(FileTypes::type("qlr").matches("/tmp/a.qlr.png"));
    // This type's extension list is empty, which matches a name with no extension at all.
    EXPECT_TRUE(FileTypes::type("special/any").matches("/tmp/anything"));
    EXPECT_EQ(FileTypes::nameFilters("qlr"), QStringList{"Quillary document (*.qlr)"});

    ASSERT_NE(app->menuBar(), nullptr);
    EXPECT_EQ(app->menuBar(), MaskMenuBar::instance());
    EXPECT_EQ(app->menuBar()->applicationTarget(), app.get());
    for (const char* name :
         {"AppleAboutQuillary", "FileQuit", "FileCloseAll", "FilePreferences", "FileNew", "FileOpen"})
        EXPECT_TRUE(app->hasMenuHandler(name)) << name;
    EXPECT_EQ(WindowMenu(), app->menuBar()->item("WindowMenu"));
    EXPECT_EQ(FileCloseAll(), app->menuBar()->item("FileCloseAll"));
    EXPECT_EQ(Gui::WindowList::instance().count(), 0);
}

TEST_F(StartupRun, AMissingPluginIsAnErrorAndANonZeroStatus)
{
    QTemporaryDir emptyFolder;
    EXPECT_EQ(runQuillary(app, {}, emptyFolder.path().toStdString()), 1);
    ASSERT_EQ(answers->questions().size(), 1u);
    EXPECT_EQ(answers->questions()[0].message.title, "Error");
    EXPECT_EQ(answers->questions()[0].message.message, "Quillary cannot start.");
    EXPECT_FALSE(answers->questions()[0].message.explanation.isEmpty());
    EXPECT_EQ(app.pluginEntries(), nullptr);
}

TEST_F(StartupRun, RunsOpensOneUntitledWindowAndQuitsWithStatusZero)
{
    app.setUserDefaults(std::make_shared<MemoryUserDefaults>());
    app.setSplashDelay(20);
    QString title;
    // Stays -1 if the timer below never fires, which tells that apart from 0, a tick that found no
    // document window.
    int windows = -1;
    // Once the start-up has made its windows (they all come in one go), however long that takes
    // on a busy machine.
    QTimer started;
    started.start(10);
    // Runs every 10 ms inside runQuillary's event loop. The captured locals outlive that call, so
    // capturing by reference holds.
    QObject::connect(&started, &QTimer::timeout, &app, [&] {
        windows = 0;
        // Other kinds of window may be in the list, so only those that cast to MaskWindow are
        // counted.
        for (QWidget* w : Gui::WindowList::instance().windows())
            if (auto* doc = dynamic_cast<MaskWindow*>(w)) {
                ++windows;
                title = doc->windowTitle();
            }
        // Leaves the timer running, so the next tick looks again.
        if (windows == 0)
            return;
        // Stopped before the quit is dispatched, so that no later tick resets the count while
        // windows are closing.
        started.stop();
        app.menuBar()->dispatch("FileQuit");
    });
    // Ends a run that hangs in the event loop. 99 differs from both 0 and 1, so it cannot pass for
    // an expected status.
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(runQuillary(app, {}, testPluginFolder()), 0);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(title, "Untitled 1");
    EXPECT_TRUE(answers->questions().empty());
}

TEST_F(StartupRun, AFailedPreferenceLoadIsReportedOnceAndQuitsWithANonZeroStatus)
{
    auto broken = std::make_shared<MemoryUserDefaults>();
    // Only writing is made to fail, yet start-up reports it as being unable to open the
    // preferences.
    broken->failWrites = true;
    app.setUserDefaults(broken);
    app.setShowsSplash(false);
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(runQuillary(app, {}, testPluginFolder()), 1);
    ASSERT_EQ(answers->questions().size(), 1u);
    EXPECT_EQ(answers->questions()[0].message.message, "Unable to open the preferences file.");
    // The store's own reason, not a guess at one.
    EXPECT_EQ(answers->questions()[0].message.explanation, "The disk is full.");
}

// A preferences file that is a named pipe: the start-up neither blocks on it nor writes over
// it, and the error names the file's path and what it is.
TEST_F(StartupRun, APreferencesFileThatCannotBeReadIsNamedWithItsPathAndTheReason)
{
    QTemporaryDir config;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Set before the run, and no user defaults are injected here, so start-up goes to the
    // preferences file under this folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    ASSERT_TRUE(QDir(config.path()).mkpath("Quillary"));
    const QString file = config.filePath("Quillary/Quillary.conf");
    const WatchedPipe pipe(QFile::encodeName(file).toStdString());
    ASSERT_TRUE(pipe.made());
    app.setShowsSplash(false);
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(99); });
    // The status is kept in a local so that the environment variable is put back before the
    // checks, one of which can leave the test early.
    const int status = runQuillary(app, {}, testPluginFolder());
    qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(pipe.blockedAReader());
    ASSERT_EQ(answers->questions().size(), 1u);
    EXPECT_EQ(answers->questions()[0].message.message, "Unable to open the preferences file.");
    EXPECT_EQ(answers->questions()[0].message.explanation,
              "\u201CQuillary.conf\u201D is a named pipe, not a regular file. Quillary reads its preferences from "
              "this file and leaves it as it is:\n" +
                  file);
    // Both halves count: a deleted pipe would fail exists(), and a regular file written in its
    // place would make isFile() true.
    EXPECT_TRUE(QFileInfo(file).exists() && !QFileInfo(file).isFile());
}

TEST_F(ShellTest, AnEscapedExceptionShowsTheFatalErrorAndQuitsWithANonZeroStatus)
{
    // The zero timer delays the throw until exec() is running, so the guard handles it from within
    // the event loop.
    QTimer::singleShot(0, app.get(), [] { Gui::guard([] { throw std::runtime_error("broken"); }); });
    QTimer::singleShot(10000, app.get(), [] { QCoreApplication::exit(99); });
    EXPECT_EQ(app->exec(), 1);
    EXPECT_EQ(app->exitStatus(), 1);
    ASSERT_EQ(answers->questions().size(), 1u);
    EXPECT_EQ(answers->questions()[0].message.message, "Unexpected fatal error.");
    EXPECT_EQ(answers->questions()[0].message.explanation, "Quillary will be shutdown.");
    EXPECT_EQ(answers->questions()[0].message.icon, Gui::MessageIcon::Caution);
    EXPECT_TRUE(answers->questions()[0].message.beep);
}

TEST_F(ShellTest, SplashScreenIsNullWithoutThePictureAndLoadsItOnceItIsThere)
{
    QTemporaryDir folder;
    setResourceFolder(folder.path());
    forgetSplashScreen();
    EXPECT_EQ(SplashScreen(), nullptr);
    // Asked twice, then again after the copy without forgetSplashScreen() in between: a missing
    // picture must not be remembered as missing.
    EXPECT_EQ(SplashScreen(), nullptr);
    ASSERT_TRUE(QFile::copy(QUILLARY_TEST_RESOURCES "/Splash Screen.png", folder.filePath("Splash Screen.png")));
    PicturePtr splash = SplashScreen();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->width(), 602);
    // Compares pointers, so a second load of the same picture would fail here.
    EXPECT_EQ(SplashScreen(), splash); // kept
    // The folder setting and the kept picture live outside this test's locals, so both are reset
    // before the temporary folder goes away.
    setResourceFolder({});
    forgetSplashScreen();
}
