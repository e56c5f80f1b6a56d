/*
 * Holds the application's menu bar against a table of its rows. The first test compares the table
 * with the bar row by row, the second uses the table's flags to tell which rows must be disabled
 * while no window is open, and the last checks that document windows show the bar's own menus and
 * not copies. A row added, moved or renamed in the bar needs the same change in the table.
 */
#include "ShellFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

struct Row {
    const char* parent; // the menu or submenu it stands in; "" for a menu of the bar
    // The key by which the bar finds the row, so it is unique in the table. Separators need one
    // too, hence names such as UntitledSeparator0 and UntitledSeparator1.
    const char* name;
    // Empty for a separator; the test tells separators from commands by this.
    const char* text;
    const char* keys; // Qt's portable text of the shortcut
    // What the bar's autoEnable() must return for the row. With false here, a row inside a menu is
    // expected to be disabled after an enabling pass without windows.
    bool autoEnable;
};

// Every row of the bar, in menu order. Shortcuts as Linux shows them: Cmd is Ctrl, Option is
// Alt, Control is Meta.
const Row Rows[] = {
    {"", "FileMenu", "&File", "", true},
    {"FileMenu", "FileNew", "&New", "Ctrl+N", true},
    {"FileMenu", "FileOpen", "&Open...", "Ctrl+O", true},
    {"FileMenu", "UntitledMenu5", "", "", true},
    {"FileMenu", "FileClose", "&Close", "Ctrl+W", true},
    {"FileMenu", "FileCloseAll", "C&lose All", "Ctrl+Alt+W", false},
    {"FileMenu", "UntitledMenu4", "", "", true},
    {"FileMenu", "FileSave", "&Save", "Ctrl+S", true},
    {"FileMenu", "FileSaveAs", "S&ave As...", "Ctrl+Alt+S", true},
    {"FileMenu", "FileRevertToSaved", "&Revert to Saved", "", false},
    {"FileMenu", "UntitledSeparator", "", "", true},
    {"FileMenu", "FileImport", "&Import...", "Ctrl+I", true},
    {"FileMenu", "FileExport", "&Export", "", true},
    {"FileExport", "ExportICNS", "I&CNS", "", false},
    {"FileExport", "ExportICO", "IC&O", "", false},
    {"FileExport", "UntitledSeparator0", "", "", true},
    {"FileExport", "ExportImage", "&Image", "", false},
    {"FileExport", "ExportAllImages", "&All Images", "", false},
    {"FileMenu", "UntitledMenu3", "", "", true},
    {"FileMenu", "FilePreferences", "&Preferences...", "", true},
    {"FileMenu", "UntitledMenu2", "", "", true},
    {"FileMenu", "FileQuit", "Quit", "Ctrl+Q", true},
    {"", "EditMenu", "&Edit", "", true},
    {"EditMenu", "EditUndo", "&Undo", "Ctrl+Z", false},
    {"EditMenu", "UntitledMenu1", "", "", true},
    {"EditMenu", "EditCut", "Cu&t", "Ctrl+X", false},
    {"EditMenu", "EditCopy", "&Copy", "", false},
    {"EditCopy", "CopyImageandMask", "Image and Mask", "Ctrl+C", false},
    {"EditCopy", "UntitledSeparator1", "", "", true},
    {"EditCopy", "CopyImage", "Image", "Meta+Ctrl+C", false},
    {"EditCopy", "CopyMask", "Mask", "Ctrl+Alt+C", false},
    {"EditMenu", "EditPaste", "&Paste", "Ctrl+V", false},
    {"EditMenu", "EditClear", "Clea&r", "", false},
    {"", "MaskMenu", "&Image", "", true},
    {"MaskMenu", "ImageAutoScale", "&Auto Scale", "Ctrl+M", false},
    {"MaskMenu", "UntitledSeparator2", "", "", true},
    {"MaskMenu", "ImageResetImage", "Reset Image", "", false},
    {"MaskMenu", "ImageResetAllImages", "Reset All Images", "", false},
    {"", "WindowMenu", "&Window", "", true},
    {"", "HelpMenu", "&Help", "", true},
    {"HelpMenu", "HelpUserGuide", "&User Guide", "Ctrl+G", true},
    {"HelpMenu", "AppleAboutQuillary", "&About Quillary", "", true},
};

} // namespace

TEST_F(ShellTest, TheMenuBarHoldsEveryRowInOrderWithCaptionShortcutAndEnabling)
{
    MaskMenuBar& bar = *app->menuBar();
    QStringList names;
    for (const Row& row : Rows)
        names.append(row.name);
    // Comparing the whole list catches a missing, extra or misplaced row, which the loop below
    // would not. The order is depth first: the rows of FileExport follow it directly, before
    // UntitledMenu3 goes on with FileMenu.
    EXPECT_EQ(bar.names(), names);

    for (const Row& row : Rows) {
        SCOPED_TRACE(row.name);
        QAction* action = bar.item(row.name);
        EXPECT_EQ(bar.autoEnable(row.name), row.autoEnable);
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), row.keys);
        if (QString(row.text).isEmpty()) {
            EXPECT_TRUE(action->isSeparator());
            continue;
        }
        EXPECT_EQ(action->text(), row.text);
        // Menus of the bar have an empty parent and are checked by title after the loop. A submenu
        // serves as a parent like any menu: ExportICNS is looked for among the actions of
        // FileExport.
        if (*row.parent) {
            QMenu* parent = bar.menu(row.parent);
            ASSERT_NE(parent, nullptr);
            EXPECT_TRUE(parent->actions().contains(action));
        }
    }
    QStringList menus;
    for (QMenu* menu : bar.menus())
        menus.append(menu->title());
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Image", "&Window", "&Help"}));
    EXPECT_TRUE(bar.menu("WindowMenu")->actions().isEmpty());
}

TEST_F(ShellTest, AnEnablingPassWithoutWindowsLeavesTheWindowCommandsAndCloseAllDisabled)
{
    MaskMenuBar& bar = *app->menuBar();
    bar.runEnablingPass();
    for (const Row& row : Rows) {
        // Takes only rows inside a menu whose flag is off, such as EditUndo and FileCloseAll. The
        // menus of the bar and rows with the flag on, such as FileSave, are not judged here.
        if (*row.parent && !row.autoEnable) {
            EXPECT_FALSE(bar.item(row.name)->isEnabled()) << row.name;
        }
    }
    EXPECT_TRUE(bar.item("FileNew")->isEnabled());
    EXPECT_TRUE(bar.item("HelpUserGuide")->isEnabled());
    // Enabled does not mean handled: the row was enabled just above, yet dispatch returns false.
    EXPECT_FALSE(bar.dispatch("HelpUserGuide")); // nobody handles it

    openWindow()->hide(); // any window, even a hidden one, enables Close All
    // The pass is run again so that the states take account of the window opened since the first
    // one.
    bar.runEnablingPass();
    EXPECT_TRUE(bar.item("FileCloseAll")->isEnabled());
}

TEST_F(ShellTest, EveryDocumentWindowShowsTheSameMenus)
{
    TestWindow* a = openWindow();
    TestWindow* b = openWindow();
    ASSERT_NE(a->menuBar(), nullptr);
    const QList<QAction*> menusA = a->menuBar()->actions();
    const QList<QAction*> menusB = b->menuBar()->actions();
    // The lists hold pointers, so equality means the very same actions: a caption or state changed
    // once shows in both windows.
    EXPECT_EQ(menusA, menusB);
    // Stops the test here on a wrong count, since the next line indexes the list.
    ASSERT_EQ(menusA.size(), 5);
    EXPECT_EQ(menusA[0]->menu(), app->menuBar()->menu("FileMenu"));
}
