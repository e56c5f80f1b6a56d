/*
 * Puts a document window and the clipboard into one state after another and checks which menu
 * commands are then enabled, that a shortcut or a chosen item acts only if its command can act at
 * that moment, and that the bar's item names and the window's handlers agree. An item's enabled
 * flag dates from the last enabling pass, so the tests run a pass before they read the flags and
 * leave it out where a stale flag is the point. The windows share one menu bar. Dialogs are
 * answered from a queue, so an answer has to be given before the command that asks.
 */
#include "DocumentTestHost.h"
#include "EditTestSupport.h"

#include "canvas/IconCanvas.h"
#include "platform/gui/PictureImage.h"
#include "shell/FileTypes.h"
#include "shell/MaskMenuBar.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using DocumentTests::Answers;
using DocumentTests::canvas;
using DocumentTests::control;
using DocumentTests::document;
using DocumentTests::put;
using DocumentTests::Window;

// The nineteen commands of the document window, in the order it binds them.
const QStringList Commands = {
    "FileClose",       "EditPaste",           "CopyImageandMask", "ImageAutoScale",    "ExportImage",
    "ExportAllImages", "FileImport",          "EditCut",          "EditClear",         "EditUndo",
    "FileSave",        "FileSaveAs",          "ExportICNS",       "FileRevertToSaved", "ExportICO",
    "ImageResetImage", "ImageResetAllImages", "CopyMask",         "CopyImage",
};

// Enabled in every state of a document window.
const QStringList Always = {"FileClose", "FileImport", "FileSave", "FileSaveAs"};
// Enabled while the current icon holds a picture.
const QStringList WithCurrentPicture = {"CopyImageandMask", "ImageAutoScale",  "ExportImage", "EditCut",
                                        "EditClear",        "ImageResetImage", "CopyMask",    "CopyImage"};
// Enabled while any icon holds a picture.
const QStringList WithAnyPicture = {"ExportAllImages", "ExportICNS", "ExportICO", "ImageResetAllImages"};

MaskMenuBar& bar()
{
    // The pointer is not checked, so an instance has to exist before this is called; the tests
    // make their window first.
    return *MaskMenuBar::instance();
}

// The commands an enabling pass leaves enabled, in binding order.
QStringList enabledCommands()
{
    // Without the pass the loop would read the flags of whatever state the bar last saw, perhaps
    // that of another window.
    bar().runEnablingPass();
    QStringList on;
    for (const QString& name : Commands)
        if (bar().item(name)->isEnabled())
            on << name;
    return on;
}

// Lists compare in order, and the expected ones are put together from groups such as Always +
// WithAnyPicture, so both sides are sorted first. Duplicates stay, so a name listed twice still
// makes a comparison fail. The list is taken by value and the caller's keeps its order.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

void clipboardWithoutPicture()
{
    // Setting text replaces the whole content, so a picture left by an earlier test or row goes
    // with it.
    QGuiApplication::clipboard()->setText("no picture");
}

void clipboardWithPicture()
{
    QGuiApplication::clipboard()->setImage(Gui::toQImage(*Picture::create(8, 8, 0x00FF00)));
}

// Each test saves into a folder of its own and keeps the thumbnails of its saves in a cache
// folder of its own.
class MaskWindowMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before it is overwritten, for TearDown to put back. An unset variable reads as an
        // empty array and is put back as an empty value, which the XDG rules treat like an unset
        // one.
        savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
        FileTypes::_Initialize();
        clipboardWithoutPicture();
    }
    void TearDown() override
    {
        qputenv("XDG_CACHE_HOME", savedCache);
        clipboardWithoutPicture();
    }

public:
    // Saves the window as doc.qlr in the test's folder through the menu. Public, like the members
    // below, because the rows call it through a MaskWindowMenus reference, which the class derived
    // for a test may not do with protected members. A failed ASSERT leaves only this function; the
    // calling test goes on.
    void saveAs(MaskWindow& window)
    {
        // The rows of one test share the folder: the first that saves finds no file, the later
        // ones find doc.qlr and are asked whether to replace it. The second answer is therefore
        // queued only if the file exists.
        answers->answerSaveFile(dir.filePath("doc.qlr"));
        if (QFileInfo::exists(dir.filePath("doc.qlr")))
            answers->answerMessage(Gui::MessageButton::Action); // replace it
        ASSERT_TRUE(bar().choose("FileSaveAs"));
        ASSERT_EQ(window.getPath(), dir.filePath("doc.qlr"));
    }

    QTemporaryDir dir;
    QTemporaryDir cache;
    QByteArray savedCache;
    Answers answers;
};

TEST_F(MaskWindowMenus, EachStateEnablesItsCommands)
{
    // One state and the full set of commands expected in it. As the set is complete, a command
    // enabled by mistake fails the row just as a missing one does.
    struct Row {
        const char* state;
        std::function<void(MaskMenuBar&, DocumentTests::TestMaskWindow&, MaskWindowMenus&)> make;
        QStringList enabled;
    };
    // Index 0 is the 512-pixel icon and index 6 the 16-pixel one, in the document's icons and in
    // SizePopup alike.
    const auto pictureIn512Only = [](DocumentTests::TestMaskWindow& w) {
        put(w, 0, DocumentTests::shapePicture(512, 512));
    };
    const Row rows[] = {
        {"a new window, no picture on the clipboard", [](auto&, auto&, auto&) {}, Always},
        {"a new window, a picture on the clipboard", [](auto&, auto&, auto&) { clipboardWithPicture(); },
         Always + QStringList{"EditPaste"}},
        {"a picture only in 512, 16 current",
         [&](auto&, DocumentTests::TestMaskWindow& w, auto&) {
             pictureIn512Only(w);
             control<QComboBox>(w, "SizePopup")->setCurrentIndex(6);
         },
         Always + WithAnyPicture},
        {"the same with 512 current",
         [&](auto&, DocumentTests::TestMaskWindow& w, auto&) {
             pictureIn512Only(w);
             control<QComboBox>(w, "SizePopup")->setCurrentIndex(6);
             // This pass runs with the empty 16 icon current and disables the commands that need a
             // current picture, so the pass after the switch to 512 has to enable them again.
             enabledCommands();
             control<QComboBox>(w, "SizePopup")->setCurrentIndex(0);
         },
         Always + WithAnyPicture + WithCurrentPicture},
        {"a picture current, shown as its preview, a picture on the clipboard",
         [&](auto&, DocumentTests::TestMaskWindow& w, auto&) {
             pictureIn512Only(w);
             w.ModeSegment_Action(2);
             clipboardWithPicture();
         },
         Always + WithAnyPicture + WithCurrentPicture + QStringList{"EditPaste"}},
        {"the only picture cleared: Undo",
         [&](MaskMenuBar& b, DocumentTests::TestMaskWindow& w, auto&) {
             pictureIn512Only(w);
             // Clearing the only picture takes both picture groups away and leaves a step to undo.
             b.choose("EditClear");
         },
         Always + QStringList{"EditUndo"}},
        {"untitled and changed", [](auto&, DocumentTests::TestMaskWindow& w, auto&) { document(w).markChanged(true); },
         Always},
        {"saved, unchanged", [](auto&, DocumentTests::TestMaskWindow& w, MaskWindowMenus& t) { t.saveAs(w); }, Always},
        {"saved, then changed",
         [](auto&, DocumentTests::TestMaskWindow& w, MaskWindowMenus& t) {
             t.saveAs(w);
             document(w).markChanged(true);
         },
         Always + QStringList{"FileRevertToSaved"}},
        {"saved with a change, then saved again",
         [&](MaskMenuBar& b, DocumentTests::TestMaskWindow& w, MaskWindowMenus& t) {
             t.saveAs(w);
             pictureIn512Only(w);
             document(w).markChanged(true);
             // Saving ends the changed state, so FileRevertToSaved is not expected here, unlike in
             // the row before, which stops at the change.
             b.choose("FileSave");
         },
         Always + WithAnyPicture + WithCurrentPicture},
        {"a picture, but no icon on show",
         [&](auto&, DocumentTests::TestMaskWindow& w, auto&) {
             pictureIn512Only(w);
             document(w).selectIcon(std::nullopt);
         },
         Always + WithAnyPicture},
    };
    // Each row gets a new window and a clipboard without a picture, since some rows leave one
    // there that would enable EditPaste in the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        clipboardWithoutPicture();
        Window window;
        window->Show();
        row.make(bar(), *window.w, *this);
        EXPECT_EQ(sorted(enabledCommands()), sorted(row.enabled));

        // A submenu is open exactly while an item in it is enabled; the application's Open is.
        const auto anyOf = [&](const QStringList& names) {
            // The submenus' state follows from the row's own set. With a picture only in 512 and
            // 16 current, FileExport is enabled through ExportAllImages, while EditCopy is not, as
            // its three items need a current picture.
            return std::any_of(names.begin(), names.end(), [&](const QString& n) { return row.enabled.contains(n); });
        };
        EXPECT_EQ(bar().item("FileExport")->isEnabled(),
                  anyOf({"ExportICNS", "ExportICO", "ExportImage", "ExportAllImages"}));
        EXPECT_EQ(bar().item("EditCopy")->isEnabled(), anyOf({"CopyImageandMask", "CopyImage", "CopyMask"}));
        EXPECT_TRUE(bar().item("FileOpen")->isEnabled());
        // The last row leaves no icon selected; one is on show again before the window goes.
        document(*window).selectIcon(0);
    }
}

TEST_F(MaskWindowMenus, ADisabledCommandsShortcutDoesNothing)
{
    Window window;
    window->Show();
    window->activateWindow();
    // Qt triggers a window's shortcuts only while that window is active, so without this wait the
    // keys could do nothing for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.w));
    put(*window, 0, DocumentTests::shapePicture(512, 512));
    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(0);

    // The last pass saw the 512 icon on show; the key comes after the 16 icon was chosen.
    EXPECT_TRUE(enabledCommands().contains("CopyImageandMask"));
    // No pass is run after this change, so the items still carry the flags from when 512 was on
    // show. SetUp left text on the clipboard, so an image there could only come from the copy.
    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(6);
    QTest::keyClick(window.w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
    QTest::keyClick(window.w, Qt::Key_M, Qt::ControlModifier); // Auto Scale, which would ask first
    EXPECT_TRUE(answers->questions().empty());

    // Chosen while shown enabled from an earlier pass, a command that can no longer act does
    // nothing either.
    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(0);
    EXPECT_TRUE(enabledCommands().contains("EditClear"));
    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(6);
    // The return value tells that nothing ran, and the next line that the 512 picture, which the
    // stale flag was about, is still there.
    EXPECT_FALSE(bar().choose("EditClear"));
    EXPECT_TRUE(document(*window).icons()[0].hasData());

    // Without an icon on show the key runs its pass and nothing else.
    document(*window).selectIcon(std::nullopt);
    QTest::keyClick(window.w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());

    // Enabled, the same keys act: the copy, then the smaller icons filled from the 512.
    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(0);
    document(*window).selectIcon(0);
    QTest::keyClick(window.w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    // Queued before the key is pressed, as the question comes up while the key is handled. The
    // count of one covers the whole test, so the earlier Ctrl+M asked nothing.
    answers->answerMessage(Gui::MessageButton::Action);
    QTest::keyClick(window.w, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(answers->questions().size(), 1u);
    EXPECT_TRUE(document(*window).icons()[6].hasData());
}

TEST_F(MaskWindowMenus, EveryItemIsFoundByItsNameAndEveryCommandHasItsHandler)
{
    Window window;
    // Every item of the bar, separators and menus included.
    const QStringList items = {
        "HelpMenu",           "AppleAboutQuillary", "HelpUserGuide",
        "WindowMenu",         "MaskMenu",           "ImageResetAllImages",
        "ImageResetImage",    "UntitledSeparator2", "ImageAutoScale",
        "EditMenu",           "EditClear",          "EditPaste",
        "EditCopy",           "CopyMask",           "CopyImage",
        "UntitledSeparator1", "CopyImageandMask",   "EditCut",
        "UntitledMenu1",      "EditUndo",           "FileMenu",
        "FileQuit",           "UntitledMenu2",      "FilePreferences",
        "UntitledMenu3",      "FileExport",         "ExportAllImages",
        "ExportImage",        "UntitledSeparator0", "ExportICO",
        "ExportICNS",         "FileImport",         "UntitledSeparator",
        "FileRevertToSaved",  "FileSaveAs",         "FileSave",
        "UntitledMenu4",      "FileCloseAll",       "FileClose",
        "UntitledMenu5",      "FileOpen",           "FileNew",
    };
    for (const QString& name : items)
        EXPECT_NE(bar().find(name), nullptr) << name.toStdString();
    // The finds above show that the listed names exist; comparing the sorted lists shows that the
    // bar has no further ones.
    EXPECT_EQ(items.size(), 42);
    EXPECT_EQ(sorted(items), sorted(bar().names()));

    // Checked in both directions: a name in Commands needs a handler in the window, and any other
    // item, such as FileOpen, a menu or a separator, must have none.
    for (const QString& name : bar().names())
        EXPECT_EQ(window->hasMenuHandler(name), Commands.contains(name)) << name.toStdString();

    // One action for each item, whichever window shows it: a shortcut belongs to one action.
    Window other;
    // The lists hold pointers, so they are equal only if both windows show the very same action
    // objects, not actions that look alike.
    EXPECT_EQ(other->menuBar()->actions(), window->menuBar()->actions());
}

} // namespace
