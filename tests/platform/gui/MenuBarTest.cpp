#include "platform/gui/MenuBar.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/KeyboardShortcut.h"
#include "platform/gui/MenuTarget.h"
#include "platform/gui/WindowList.h"

#include "support/GuiTestApp.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <stdexcept>

namespace {

using Log = QStringList;

// The menu bar in small: items with and without AutoEnable, a submenu of each kind.
std::unique_ptr<Gui::MenuBar> makeBar()
{
    auto bar = std::make_unique<Gui::MenuBar>();
    bar->addMenu("FileMenu", "&File");
    bar->addItem("FileMenu", "FileNew", "&New", "Cmd+N");
    bar->addItem("FileMenu", "FileSave", "&Save", "Cmd+S");
    bar->addSeparator("FileMenu", "UntitledMenu4");
    bar->addItem("FileMenu", "FileRevertToSaved", "&Revert to Saved", "", false);
    bar->addSubmenu("FileMenu", "FileExport", "&Export");
    bar->addItem("FileExport", "ExportICO", "IC&O", "", false);
    bar->addItem("FileMenu", "FileQuit", "Quit", "Cmd+Q");
    bar->addMenu("EditMenu", "&Edit");
    bar->addSubmenu("EditMenu", "EditCopy", "&Copy", false);
    bar->addItem("EditCopy", "CopyImage", "Image", "Cmd+Control+C", false);
    bar->addMenu("HelpMenu", "&Help");
    bar->addItem("HelpMenu", "HelpUserGuide", "&User Guide", "Cmd+G");
    return bar;
}

// A document window: handlers by name and an enabler, both writing to a log.
class DocWindow : public QMainWindow, public Gui::MenuTarget {
public:
    DocWindow(const QString& title, Log& log) : m_log(log) { setWindowTitle(title); }
    void bind(const QString& name, bool result)
    {
        addMenuHandler(name, [this, name, result] {
            m_log << windowTitle() + ":" + name;
            return result;
        });
    }
    void enableMenuItems(Gui::MenuBar& bar) override
    {
        m_log << windowTitle() + ":enable";
        for (const QString& name : enableNames)
            bar.enable(name);
    }
    QStringList enableNames;

private:
    Log& m_log;
};

class AppTarget : public Gui::MenuTarget {
public:
    explicit AppTarget(Log& log) : m_log(log) {}
    void bind(const QString& name, bool result)
    {
        addMenuHandler(name, [this, name, result] {
            m_log << "app:" + name;
            return result;
        });
    }
    void enableMenuItems(Gui::MenuBar& bar) override
    {
        m_log << "app:enable";
        if (bar.find("FileRevertToSaved"))
            bar.enable("FileRevertToSaved");
    }

private:
    Log& m_log;
};

TEST(KeyboardShortcut, TranslatesTheMenuNotation)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Cmd+N", "Ctrl+N"},
        {"Cmd+Option+W", "Ctrl+Alt+W"},
        {"Cmd+Control+C", "Ctrl+Meta+C"},
        {"cmd+shift+z", "Ctrl+Shift+Z"},
        {"Cmd++", "Ctrl++"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Gui::keySequenceFromShortcut(c.text),
                  QKeySequence::fromString(c.expected, QKeySequence::PortableText))
            << c.text;
    EXPECT_THROW(Gui::keySequenceFromShortcut("Hyper+N"), std::invalid_argument);
    EXPECT_THROW(Gui::keySequenceFromShortcut("Cmd+NoSuchKey"), std::invalid_argument);
}

TEST(MenuBar, FindsItemsByNameWithTheirCaptionsAndShortcuts)
{
    auto bar = makeBar();
    EXPECT_EQ(bar->names().first(), "FileMenu");
    EXPECT_EQ(bar->names().size(), 13);
    EXPECT_EQ(bar->item("FileNew")->text(), "&New"); // the access key stays
    EXPECT_EQ(bar->item("FileSave")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(bar->item("CopyImage")->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_C));
    EXPECT_TRUE(bar->item("UntitledMenu4")->isSeparator());
    EXPECT_EQ(bar->menu("FileExport")->menuAction(), bar->item("FileExport"));
    EXPECT_EQ(bar->menu("FileExport")->title(), "&Export");
    EXPECT_FALSE(bar->autoEnable("EditCopy"));
    EXPECT_EQ(bar->find("NoSuchItem"), nullptr);
    EXPECT_THROW(bar->item("NoSuchItem"), std::out_of_range);
    EXPECT_THROW(bar->addItem("FileMenu", "FileNew", "again"), std::invalid_argument);
    EXPECT_THROW(bar->addItem("NoSuchMenu", "Other", "x"), std::invalid_argument);
    ASSERT_EQ(bar->menus().size(), 3);
    EXPECT_EQ(bar->menus()[1]->title(), "&Edit");
}

TEST(MenuBar, EveryWindowShowsTheSameMenusAndActions)
{
    auto bar = makeBar();
    QMainWindow one, two;
    bar->installInto(&one);
    bar->installInto(&two);
    for (QMainWindow* w : {&one, &two}) {
        const auto actions = w->menuBar()->actions();
        ASSERT_EQ(actions.size(), 3);
        EXPECT_EQ(actions[0], bar->item("FileMenu"));
        EXPECT_EQ(actions[2], bar->item("HelpMenu"));
    }
    bar->setEnabled("FileSave", false);
    EXPECT_FALSE(one.menuBar()->actions()[0]->menu()->actions()[1]->isEnabled());

    // A window that goes takes none of the shared menus with it.
    auto* third = new QMainWindow;
    bar->installInto(third);
    delete third;
    ASSERT_EQ(two.menuBar()->actions().size(), 3);
    EXPECT_EQ(bar->menu("FileMenu")->actions().size(), 6);
}

class MenuDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar = makeBar();
        bar->setApplicationTarget(&app);
        back.show();
        front.show(); // shown last: in front
        ASSERT_EQ(Gui::WindowList::instance().frontmost<Gui::MenuTarget>(), static_cast<Gui::MenuTarget*>(&front));
    }
    Log log;
    AppTarget app{log};
    DocWindow back{"back", log};
    DocWindow front{"front", log};
    std::unique_ptr<Gui::MenuBar> bar;
};

TEST_F(MenuDispatch, TheFrontWindowFirstThenTheApplicationThenTheDefault)
{
    back.bind("FileSave", true);
    front.bind("FileSave", true);
    app.bind("FileSave", true);
    EXPECT_TRUE(bar->dispatch("FileSave"));
    EXPECT_EQ(log, (Log{"front:FileSave"}));

    // A handler that declines passes the command on.
    log.clear();
    front.bind("FileQuit", false);
    app.bind("FileQuit", false);
    bool quit = false;
    bar->setDefaultHandler("FileQuit", [&] { return quit = true; });
    EXPECT_TRUE(bar->dispatch("FileQuit"));
    EXPECT_EQ(log, (Log{"front:FileQuit", "app:FileQuit"}));
    EXPECT_TRUE(quit);

    // No window handler: the application's. A hidden front window is not the front target.
    log.clear();
    app.bind("FileNew", true);
    back.bind("FileNew", true);
    front.hide();
    EXPECT_TRUE(bar->dispatch("FileNew"));
    EXPECT_EQ(log, (Log{"back:FileNew"}));
    front.show();
    log.clear();
    EXPECT_TRUE(bar->dispatch("FileNew"));
    EXPECT_EQ(log, (Log{"app:FileNew"}));

    // Nobody handles the User Guide.
    log.clear();
    EXPECT_FALSE(bar->dispatch("HelpUserGuide"));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(MenuDispatch, ChoosingAnItemDispatchesItAndAnEscapedExceptionIsReported)
{
    front.bind("FileNew", true);
    bar->item("FileNew")->trigger();
    EXPECT_EQ(log, (Log{"app:enable", "front:enable", "front:FileNew"}));

    QString reported;
    const auto previous = Gui::setUnhandledExceptionHandler([&](std::exception_ptr e) {
        reported = Gui::describeException(e);
        return true;
    });
    front.addMenuHandler("FileSave", []() -> bool { throw std::runtime_error("disk on fire"); });
    bar->item("FileSave")->trigger();
    Gui::setUnhandledExceptionHandler(previous);
    EXPECT_EQ(reported, "disk on fire");
}

TEST_F(MenuDispatch, TheEnablingPassResetsThenAsksTheApplicationAndTheFrontWindow)
{
    front.enableNames = {"CopyImage"};
    bar->enable("ExportICO"); // left over from an earlier pass
    bar->runEnablingPass();
    EXPECT_EQ(log, (Log{"app:enable", "front:enable"}));

    EXPECT_TRUE(bar->item("FileNew")->isEnabled());           // AutoEnable on
    EXPECT_TRUE(bar->item("HelpUserGuide")->isEnabled());     // on, though nobody handles it
    EXPECT_FALSE(bar->item("ExportICO")->isEnabled());        // off and no rule enabled it
    EXPECT_TRUE(bar->item("FileRevertToSaved")->isEnabled()); // enabled by the application
    EXPECT_TRUE(bar->item("CopyImage")->isEnabled());         // enabled by the window
    // A submenu's own item is enabled exactly when an item inside it is, whatever its flag.
    EXPECT_TRUE(bar->item("EditCopy")->isEnabled());    // off, but holds an enabled item
    EXPECT_FALSE(bar->item("FileExport")->isEnabled()); // on, but holds none

    front.enableNames = {"ExportICO"};
    bar->runEnablingPass();
    EXPECT_FALSE(bar->item("CopyImage")->isEnabled());
    EXPECT_FALSE(bar->item("EditCopy")->isEnabled());
    EXPECT_TRUE(bar->item("FileExport")->isEnabled());
}

TEST_F(MenuDispatch, AChosenCommandRunsOnlyWhenTheFreshPassLeavesItsItemEnabled)
{
    front.bind("CopyImage", true);
    front.enableNames = {"CopyImage"};
    bar->runEnablingPass();
    ASSERT_TRUE(bar->item("CopyImage")->isEnabled());

    // The state changed since the last pass: the item is still shown enabled, but choosing it
    // runs a pass first, which disables it, and the command does not run.
    front.enableNames.clear();
    log.clear();
    EXPECT_FALSE(bar->choose("CopyImage"));
    EXPECT_EQ(log, (Log{"app:enable", "front:enable"}));
    EXPECT_FALSE(bar->item("CopyImage")->isEnabled());

    front.enableNames = {"CopyImage"};
    log.clear();
    EXPECT_TRUE(bar->choose("CopyImage"));
    EXPECT_EQ(log, (Log{"app:enable", "front:enable", "front:CopyImage"}));
}

TEST_F(MenuDispatch, TheEnablingPassRunsBeforeAMenuOpens)
{
    bar->installInto(&front);
    QMenu* file = bar->menu("FileMenu");
    file->popup(front.geometry().center());
    EXPECT_EQ(log, (Log{"app:enable", "front:enable"}));
    file->hide();
}

TEST_F(MenuDispatch, TheEnablingPassRunsBeforeAShortcutIsMatched)
{
    bar->installInto(&front);
    front.bind("CopyImage", true);
    front.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&front));

    // CopyImage starts every pass disabled: without the window's rule the key does nothing.
    bar->runEnablingPass();
    log.clear();
    QTest::keyClick(&front, Qt::Key_C, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(log, (Log{"app:enable", "front:enable"}));

    // With the rule, the pass that the key runs enables the item before Qt matches the key;
    // the chosen command runs after one more pass.
    log.clear();
    front.enableNames = {"CopyImage"};
    QTest::keyClick(&front, Qt::Key_C, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_EQ(log, (Log{"app:enable", "front:enable", "app:enable", "front:enable", "front:CopyImage"}));

    // A key that is no shortcut of the bar runs no pass.
    log.clear();
    QTest::keyClick(&front, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
