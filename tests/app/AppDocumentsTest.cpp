/*
 * Drives the application object through its open, save-reference, close, quit and activation entry
 * points and checks the outcome in the window list, the Window menu and the questions asked. The
 * fixture's app, answers and window helpers are shared by the tests; answers stands in for the
 * user, so a reply is queued before the action that asks. After closing windows the tests call
 * settle() before they look at what is left. Two tests run the real event loop, and for these the
 * actions are put on timers before exec() is entered, because exec() returns only when the
 * application ends.
 */
#include "ShellFixture.h"
#include "app/WindowMenuUtilities.h"
#include "files/QuillaryFile.h"
#include "shell/Resources.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <unistd.h>
#include <vector>

namespace {

// Writes a document with a version and settings but no picture, which is enough for it to open.
// The check is EXPECT and not ASSERT because ASSERT can only be used in functions returning void.
// The path is returned so that a call can stand directly as an argument.
QString writeDocument(const QTemporaryDir& dir, const QString& name)
{
    QuillaryFile file;
    file.setVersion("1.0.0");
    file.setSettings(SettingsState{true, 1, 2, 40});
    const QString path = dir.filePath(name);
    EXPECT_TRUE(file.writeFile(path.toStdString()));
    return path;
}

struct Entry {
    QString title;
    bool enabled;
    bool checked;
};

// Copies title and flags out of the menu's items, so a result stays usable after the menu is
// rebuilt. An action of another type fails the test and is left out, which also keeps the null
// pointer from being read.
std::vector<Entry> windowMenuEntries()
{
    std::vector<Entry> out;
    for (QAction* action : WindowMenu()->menu()->actions()) {
        auto* item = qobject_cast<WindowsMenuItem*>(action);
        EXPECT_NE(item, nullptr);
        if (item)
            out.push_back({item->title(), item->isEnabled(), item->isChecked()});
    }
    return out;
}

} // namespace

// A number is not given out again: Untitled 2 is closed before the third window opens, and that
// window is still Untitled 3.
TEST_F(ShellTest, UntitledWindowsAreNumberedForTheWholeRun)
{
    TestWindow* one = openWindow();
    TestWindow* two = openWindow();
    EXPECT_EQ(one->windowTitle(), "Untitled 1");
    EXPECT_EQ(two->windowTitle(), "Untitled 2");
    two->close();
    settle();
    EXPECT_EQ(openWindow()->windowTitle(), "Untitled 3");
}

TEST_F(ShellTest, TheWindowMenuListsVisibleDocumentWindowsByTitleWithTheFrontOneChecked)
{
    // The menu is rebuilt by this call, so it has to come before each reading that should show the
    // current windows. Without document windows the menu holds a single disabled entry, None.
    app->Event_EnableMenuItems();
    ASSERT_EQ(windowMenuEntries().size(), 1u);
    EXPECT_EQ(windowMenuEntries()[0].title, "None");
    EXPECT_FALSE(windowMenuEntries()[0].enabled);

    openWindow("/tmp/zeta.qlr");
    // Only the last suffix is dropped for the title, so this one is listed as my.icon.png.
    openWindow("/tmp/my.icon.png.qlr");
    TestWindow* hidden = openWindow("/tmp/hidden.qlr");
    hidden->hide();
    openWindow("/tmp/Alpha.qlr"); // front
    QWidget dialog;               // a visible window of another kind in front is not listed
    dialog.setWindowTitle("Aaa");
    // The dialog is now ahead of Alpha in the window list, yet Alpha is the entry expected to be
    // checked: the mark goes to the foremost document window, not to whatever window is in front.
    Gui::WindowList::instance().bringToFront(&dialog);

    app->Event_EnableMenuItems();
    app->Event_EnableMenuItems(); // a second rebuild leaves one set of entries
    const std::vector<Entry> entries = windowMenuEntries();
    // Five windows exist, but the hidden document and the dialog are left out, which leaves three.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title, "Alpha");
    EXPECT_EQ(entries[1].title, "my.icon.png");
    EXPECT_EQ(entries[2].title, "zeta");
    EXPECT_TRUE(entries[0].checked);
    EXPECT_FALSE(entries[1].checked || entries[2].checked);
    for (const Entry& e : entries)
        EXPECT_TRUE(e.enabled);

    // Choosing an entry brings its window to the front; the next rebuild checks it.
    WindowMenu()->menu()->actions()[2]->trigger();
    auto* front = dynamic_cast<MaskWindow*>(Gui::WindowList::instance().window(0));
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->windowTitle(), "zeta");
    app->Event_EnableMenuItems();
    // zeta is now the front window and still the third entry, so the order follows the titles and
    // not the stacking of the windows.
    EXPECT_TRUE(windowMenuEntries()[2].checked);
    EXPECT_FALSE(windowMenuEntries()[0].checked);
}

TEST_F(ShellTest, OpeningAnOpenDocumentAgainBringsItsWindowToTheFront)
{
    QTemporaryDir dir;
    const QString path = writeDocument(dir, "icon.qlr");
    app->openQLRFile(path);
    ASSERT_EQ(documentWindowCount(), 1);
    auto* first = dynamic_cast<MaskWindow*>(Gui::WindowList::instance().window(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "icon");
    // The window keeps the canonical path, so the expected value is canonicalized as well; the
    // temporary folder may itself be reached through a link.
    EXPECT_EQ(first->getPath(), QFileInfo(path).canonicalFilePath());

    // The same file by its own name, a symbolic link, a longer spelling and a hard link (another
    // name of the same device and inode).
    ASSERT_TRUE(QFile::link(path, dir.filePath("alias.qlr")));
    const QString hardLink = dir.filePath("other name.qlr");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(hardLink).constData()), 0);
    // Counts the expected windows: one for the document plus one untitled window a round, so 2, 3,
    // 4 and 5. A second window for the same file would make the count one too high.
    int windows = 1;
    for (const QString& again : {path, dir.filePath("alias.qlr"), dir.path() + "/./icon.qlr", hardLink}) {
        // Without this window the document's own would be in front already, and the check below
        // would pass even if opening did nothing.
        openWindow(); // another window in front
        ++windows;
        app->openQLRFile(again);
        EXPECT_EQ(documentWindowCount(), windows) << again.toStdString();
        EXPECT_EQ(Gui::WindowList::instance().window(0), first);
        EXPECT_FALSE(app->isLoading);
    }

    // After its window closed, the file opens into a new window.
    QPointer<MaskWindow> closed = first;
    first->close();
    settle();
    EXPECT_EQ(app->documentWindow(path), nullptr);
    app->openQLRFile(path);
    MaskWindow* reopened = app->documentWindow(path);
    ASSERT_NE(reopened, nullptr);
    // The QPointer turns null once the old window is deleted. Comparing with first itself could
    // fail by chance, as a new window may be given the address of the deleted one.
    EXPECT_NE(reopened, closed.data());
}

TEST_F(ShellTest, ADamagedOrForeignDocumentIsAnErrorAndNothingElseChanges)
{
    QTemporaryDir dir;
    // An unrelated window that has to remain the only one and stay in front through all the failed
    // openings.
    TestWindow* other = openWindow();
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The leading zero bytes make an explicit length necessary: taken as a C string the array
    // would end at once. The length is sizeof less one, to leave out the literal's terminating
    // zero. The escape \x07 ends before the g, which is no hexadecimal digit.
    static constexpr char damaged[] = "\x00\x00\x00\x07garbage that is no block container";
    write("damaged.qlr", QByteArray(damaged, sizeof damaged - 1));
    // Well-formed containers without a version or a picture: no document, as Revert says too.
    write("empty.qlr", QByteArray());
    QuillaryFile settingsOnly;
    settingsOnly.setSettings(SettingsState{true, 1, 2, 40});
    // Encoded in memory and written as raw bytes; it has settings like the documents of
    // writeDocument, but no version, and that alone makes it foreign.
    const std::string foreign = settingsOnly.encodeData();
    write("foreign.qlr", QByteArray(foreign.data(), static_cast<qsizetype>(foreign.size())));
    const std::pair<QString, QString> cases[] = {
        {"damaged.qlr", "\u201Cdamaged.qlr\u201D is damaged or is not a Quillary document."},
        {"empty.qlr", "\u201Cempty.qlr\u201D is damaged or is not a Quillary document."},
        {"foreign.qlr", "\u201Cforeign.qlr\u201D is damaged or is not a Quillary document."},
        {"missing.qlr", "\u201Cmissing.qlr\u201D could not be found."},
    };
    // missing.qlr is never written, so it gets the explanation for a file that is not found. The
    // answers are cleared each round so that question 0 belongs to the current case.
    for (const auto& [name, explanation] : cases) {
        SCOPED_TRACE(name.toStdString());
        answers->clear();
        app->Event_OpenDocument(dir.filePath(name));
        ASSERT_EQ(answers->questions().size(), 1u);
        EXPECT_EQ(answers->questions()[0].message.title, "Error");
        EXPECT_EQ(answers->questions()[0].message.message, "Unable to open the file.");
        EXPECT_EQ(answers->questions()[0].message.explanation, explanation);
        EXPECT_EQ(documentWindowCount(), 1);
        EXPECT_EQ(Gui::WindowList::instance().window(0), other);
        // A failed opening must also end the loading state, or the application would go on as if a
        // document were still being read.
        EXPECT_FALSE(app->isLoading);
        EXPECT_FALSE(app->isQuitting());
    }
}

namespace {

// Answers as AnsweringDialogs does, noting whether a document was still being loaded and how
// many document windows there were when each message came.
struct WatchingDialogs : Gui::AnsweringDialogs {
    // Called for each message, so it must be set before the first one arrives; calling an empty
    // std::function throws.
    std::function<QString()> state;
    QStringList states;
    Gui::MessageButton message(const Gui::MessageRequest& request) override
    {
        // Noted before the answer is given, so the entry describes the moment at which the message
        // came up.
        states << state();
        return Gui::AnsweringDialogs::message(request);
    }
};

} // namespace

// A document whose pictures cannot all be read opens with the others, and the window says
// once, after it has opened, which icons were left empty.
TEST_F(ShellTest, ADocumentWithPicturesThatCannotBeReadOpensWithTheOthersAndSaysSoOnce)
{
    QTemporaryDir dir;
    QuillaryFile document;
    document.setVersion("1.0.0");
    document.setImage(Picture::create(1025, 1025, 0x0000FF), 512); // over twice the icon's side
    document.setImage(Picture::create(256, 256, 0x00FF00), 256);
    // The block is built by hand because setImage takes a picture, and this one must hold bytes
    // that cannot be decoded: they begin with the PNG signature, but no image follows.
    auto damaged = std::make_shared<FileFormatData>(std::string(QuillaryFile::ImageName), 48, 0);
    damaged->setData("\x89PNG\r\n\x1a\n and nothing after");
    document.addDataBlock(damaged);
    document.setImage(Picture::create(16, 16, 0xFF0000), 16);
    const QString path = dir.filePath("Icons.qlr");
    ASSERT_TRUE(document.writeFile(path.toStdString()));

    auto watching = std::make_shared<WatchingDialogs>();
    watching->state = [this] {
        return QStringLiteral("loading %1, windows %2").arg(app->isLoading).arg(documentWindowCount());
    };
    // Replaces the fixture's dialogs for the rest of the test, so the messages are looked up in
    // watching and not in answers.
    const Gui::ScopedDialogs scoped(watching);
    app->Event_OpenDocument(path);
    MaskWindow* window = app->documentWindow(path);
    ASSERT_NE(window, nullptr);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(DocumentTests::document(*window).icons()[i].hasData(), i == 1 || i == 6) << i;
    // Leaving out unreadable pictures does not count as an edit, so closing the window would have
    // no unsaved changes to ask about.
    EXPECT_FALSE(window->ContentsChanged());
    const auto messages = watching->questions(Gui::DialogKind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message.message, "Some pictures of the document could not be read.");
    EXPECT_EQ(messages[0].message.explanation, "The 512 and 48 pixel icons are left empty.");
    // One entry means one message, and its text shows that loading had ended and the window
    // existed when it came.
    EXPECT_EQ(watching->states, QStringList{"loading 0, windows 1"});

    // Opened again, the window only comes to the front; a document read whole says nothing.
    app->openQLRFile(path);
    // The questions add up over the whole test, so a count that stays at 1 means neither opening
    // added a message.
    EXPECT_EQ(watching->questions(Gui::DialogKind::Message).size(), 1u);
    app->openQLRFile(writeDocument(dir, "whole.qlr"));
    EXPECT_EQ(watching->questions(Gui::DialogKind::Message).size(), 1u);
}

TEST_F(ShellTest, SaveAsRekeysTheWindowAndAPathOfAnotherWindowKeepsThatWindow)
{
    QTemporaryDir dir;
    const QString a = writeDocument(dir, "a.qlr");
    const QString b = writeDocument(dir, "b.qlr");
    app->openQLRFile(a);
    MaskWindow* windowA = app->documentWindow(a);
    ASSERT_NE(windowA, nullptr);

    // An untitled window saved as b.qlr is entered under b.
    TestWindow* saved = openWindow();
    // The path is set directly and then reported with saveDocumentReference, so the test covers
    // the document list alone, without a dialog or a written file.
    saved->setPathForTest(b);
    app->saveDocumentReference(saved);
    EXPECT_EQ(app->documentWindow(b), saved);

    // Save As to c.qlr: b no longer names it.
    const QString c = writeDocument(dir, "c.qlr");
    saved->setPathForTest(c);
    app->saveDocumentReference(saved);
    EXPECT_EQ(app->documentWindow(b), nullptr);
    EXPECT_EQ(app->documentWindow(c), saved);

    // Saved over a's path while a's window is open: the entry keeps a's window.
    saved->setPathForTest(a);
    app->saveDocumentReference(saved);
    // An entry is not taken over by a second window. The saved window has lost its entry for c as
    // well, so from here on it is listed under no path.
    EXPECT_EQ(app->documentWindow(a), windowA);
    EXPECT_EQ(app->documentWindow(c), nullptr);
    windowA->close();
    settle();
    // Closing a's window removes the entry; the other window with the same path does not move up
    // into it.
    EXPECT_EQ(app->documentWindow(a), nullptr);

    // Untitled windows are never entered.
    TestWindow* untitled = openWindow();
    app->saveDocumentReference(untitled);
    // Closing must cope with a window that was never entered, and must leave no entry under the
    // empty path.
    app->closeDocument(untitled);
    EXPECT_EQ(app->documentWindow(QString()), nullptr);
}

TEST_F(ShellTest, CloseAllClosesEveryWindowButTheOneWhoseQuestionWasCancelled)
{
    TestWindow* first = openWindow();
    TestWindow* middle = openWindow();
    TestWindow* last = openWindow();
    middle->markChanged();
    // Closed windows get deleted, so the raw pointers must not be used after the action. The
    // QPointers turn null on deletion and thereby show which windows went.
    QPointer<QWidget> a = first, b = middle, c = last;
    answers->answerMessage(Gui::MessageButton::Cancel);
    app->_FileCloseAll_Action();
    settle();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(c.isNull());
    ASSERT_FALSE(b.isNull());
    // Only the changed window asks; the other two close without a question, and the cancelled one
    // does not stop them.
    ASSERT_EQ(answers->questions().size(), 1u);
    EXPECT_EQ(answers->questions()[0].message.message, "There are unsaved changes to this window.");
    EXPECT_EQ(answers->questions()[0].message.actionCaption, "Close");
}

TEST_F(ShellTest, CloseAllAsksEachWindowOnceEvenWhenTheOrderChangesWhileAsking)
{
    TestWindow* first = openWindow();
    TestWindow* second = openWindow();
    TestWindow* third = openWindow();
    first->markChanged();
    second->markChanged();
    third->markChanged();
    // While the first question is open another window comes to the front.
    auto mover = std::make_shared<Gui::AnsweringDialogs>();
    // Changes the window order during the first question only, and answers Cancel to each one, so
    // no window closes and the count at the end stays comparable.
    struct Moving : Gui::AnsweringDialogs {
        QWidget* toFront = nullptr;
        int asked = 0;
        Gui::MessageButton message(const Gui::MessageRequest& request) override
        {
            if (asked++ == 0 && toFront)
                Gui::WindowList::instance().bringToFront(toFront);
            // Called so that the question is still handled as in the base class; its answer is
            // dropped in favour of Cancel.
            Gui::AnsweringDialogs::message(request);
            return Gui::MessageButton::Cancel;
        }
    };
    auto moving = std::make_shared<Moving>();
    moving->toFront = first;
    Gui::ScopedDialogs scoped(moving);
    app->_FileCloseAll_Action();
    settle();
    // Three changed windows give three questions although the order changed after the first, and
    // since all were cancelled, three windows remain.
    EXPECT_EQ(moving->asked, 3);
    EXPECT_EQ(documentWindowCount(), 3);
}

TEST_F(ShellTest, QuitAsksOnlyForVisibleUnsavedWindows)
{
    TestWindow* hidden = openWindow();
    hidden->markChanged();
    hidden->hide();
    openWindow();
    // The result tells whether quitting was called off: false lets it go on, true means the user
    // cancelled. The changed window is hidden and the visible one is unchanged, so nothing is
    // asked.
    EXPECT_FALSE(app->_FileQuit_Action()); // goes on quitting, no question
    EXPECT_TRUE(answers->questions().empty());

    openWindow()->markChanged();
    answers->answerMessage(Gui::MessageButton::Cancel);
    EXPECT_TRUE(app->_FileQuit_Action()); // cancelled
    ASSERT_EQ(answers->questions().size(), 1u);
    EXPECT_EQ(answers->questions()[0].message.message, "There are unsaved mask windows.");
    EXPECT_EQ(answers->questions()[0].message.explanation, "Are you sure you want to quit?");
    EXPECT_EQ(answers->questions()[0].message.actionCaption, "Quit");
    EXPECT_FALSE(app->isQuitting());
    // The three are the hidden, the unchanged and the changed window; neither the quit that went
    // on nor the cancelled one has closed any here.
    EXPECT_EQ(documentWindowCount(), 3);
}

TEST_F(ShellTest, ConfirmedQuitClosesUnsavedWindowsWithoutFurtherQuestions)
{
    openWindow()->markChanged();
    openWindow()->markChanged();
    // One answer is queued for two changed windows, because the quit question covers them together
    // and the windows then close without asking.
    answers->answerMessage(Gui::MessageButton::Action);
    // A timer of 0 ms fires once the event loop runs, so the quit happens inside exec().
    QTimer::singleShot(0, app.get(), [this] { app->menuBar()->dispatch("FileQuit"); });
    // A time limit: should quitting fail, the loop ends after ten seconds with code 99 and the
    // check for 0 fails instead of the test hanging.
    QTimer::singleShot(10000, app.get(), [] { QCoreApplication::exit(99); });
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(answers->questions().size(), 1u);
    settle();
    EXPECT_EQ(documentWindowCount(), 0);
}

TEST_F(ShellTest, ClosingTheLastDocumentWindowQuits)
{
    app->setQuitWhenLastDocumentCloses(true);
    TestWindow* one = openWindow();
    TestWindow* two = openWindow();
    // The windows close one after the other, at 0 and 50 ms. The second timer first checks that
    // closing one of two did not start quitting; nothing else asks to quit, so exec() returning 0
    // is due to the last close.
    QTimer::singleShot(0, app.get(), [=] { one->close(); });
    QTimer::singleShot(50, app.get(), [=, this] {
        EXPECT_FALSE(app->isQuitting());
        two->close();
    });
    QTimer::singleShot(10000, app.get(), [] { QCoreApplication::exit(99); });
    EXPECT_EQ(app->exec(), 0);
}

TEST_F(ShellTest, TheDropTimerRunsOnlyWhileTheApplicationIsInactive)
{
    app->Event_Deactivate();
    // Repeated on purpose: activations are not counted, so a single Event_Activate stops the timer
    // after two deactivations, and a further one finds it stopped and changes nothing.
    app->Event_Deactivate();
    EXPECT_TRUE(app->dropTimerRunning());
    app->Event_Activate();
    EXPECT_FALSE(app->dropTimerRunning());
    app->Event_Activate();
    EXPECT_FALSE(app->dropTimerRunning());
}
