// Saving documents under the application: the document list, and the mark that keeps another
// Quillary from opening the document too, follow the window's file.
#include "ShellFixture.h"
#include "files/QuillaryFile.h"
#include "platform/gui/SingleInstance.h"
#include "platform/instance/DocumentLock.h"
#include "support/QtTestSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Thumbnails of the documents saved go to a cache folder of the test's own.
struct PrivateCache {
    QTemporaryDir folder;
    QByteArray saved = qgetenv("XDG_CACHE_HOME");
    PrivateCache() { qputenv("XDG_CACHE_HOME", folder.path().toLocal8Bit()); }
    ~PrivateCache() { qputenv("XDG_CACHE_HOME", saved); }
};

TEST_F(ShellTest, AfterSaveAsTheOldPathOpensANewWindowAndAFailedSaveAsKeepsTheList)
{
    QTemporaryDir dir;
    const PrivateCache cache;
    const QString a = dir.filePath("a.qlr");
    const QString b = dir.filePath("b.qlr");
    QuillaryFile document;
    document.setVersion("1.0.0");
    document.setImage(Picture::create(48, 48, 0x00FF00), 48);
    ASSERT_TRUE(document.writeFile(a.toStdString()));

    app->openQLRFile(a);
    MaskWindow* window = app->documentWindow(a);
    ASSERT_NE(window, nullptr);

    // Save As into a folder that does not exist: the window stays listed under a.
    answers->answerSaveFile(dir.filePath("missing/c.qlr"));
    EXPECT_TRUE(app->menuBar()->dispatch(QStringLiteral("FileSaveAs")));
    EXPECT_EQ(app->documentWindow(a), window);
    EXPECT_EQ(window->getPath(), a);

    answers->answerSaveFile(b);
    EXPECT_TRUE(app->menuBar()->dispatch(QStringLiteral("FileSaveAs")));
    EXPECT_EQ(app->documentWindow(b), window);
    EXPECT_EQ(app->documentWindow(a), nullptr);
    EXPECT_EQ(window->windowTitle(), "b");

    window->close();
    settle();
    EXPECT_EQ(documentWindowCount(), 0);
    app->openQLRFile(a);
    EXPECT_EQ(documentWindowCount(), 1);
    ASSERT_NE(app->documentWindow(a), nullptr);
    EXPECT_EQ(app->documentWindow(a)->getPath(), a);
    EXPECT_TRUE(DocumentTests::document(*app->documentWindow(a)).icons()[3].hasData());
}

// The documents' marks of the program in a folder of the test's own.
struct Marks {
    QTemporaryDir dir;
    std::string folder = QFile::encodeName(dir.path()).toStdString();

    // Whether a program holds the document at path (canonical, or to be written there).
    bool held(const QString& path) const
    {
        const QFileInfo file(path);
        const QString key = QFileInfo(file.absolutePath()).canonicalFilePath() + "/" + file.fileName();
        return DocumentLock(folder, QFile::encodeName(key).toStdString(), "").state() ==
               DocumentLock::State::HeldElsewhere;
    }
};

QString writeDocument(const QString& path)
{
    QuillaryFile document;
    document.setVersion("1.0.0");
    document.setImage(Picture::create(48, 48, 0x00FF00), 48);
    EXPECT_TRUE(document.writeFile(path.toStdString()));
    return path;
}

std::vector<std::string> messages(const Gui::AnsweringDialogs& answers)
{
    std::vector<std::string> out;
    for (const auto& question : answers.questions(Gui::DialogKind::Message))
        out.push_back((question.message.message + " " + question.message.explanation).toStdString());
    return out;
}

// Another name of an open document's file brings its window to the front, and no second window
// opens: a hard link, a symbolic link, the name the file has been given on disk since. A save
// gives the document a new file: a hard link made before it names the old bytes, another
// document, and one made after it names the window's.
TEST_F(ShellTest, AnotherNameOfAnOpenDocumentsFileBringsItsWindowToTheFront)
{
    QTemporaryDir dir;
    const PrivateCache cache;
    const QString doc = writeDocument(dir.filePath("doc.qlr"));
    app->openQLRFile(doc);
    MaskWindow* window = app->documentWindow(doc);
    ASSERT_NE(window, nullptr);
    const auto front = [] { return Gui::WindowList::instance().windows().value(0); };

    ASSERT_TRUE(QFile::link(doc, dir.filePath("symbolic.qlr")));
    ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(dir.filePath("hard.qlr")).constData()), 0);
    for (const char* name : {"hard.qlr", "symbolic.qlr", "renamed.qlr"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        if (QString(name) == "renamed.qlr") {
            ASSERT_TRUE(QFile::rename(doc, path));
        }
        app->newWindowAction();
        app->openQLRFile(path);
        EXPECT_EQ(front(), window);
        EXPECT_EQ(app->documentWindow(path), window);
    }
    ASSERT_TRUE(QFile::rename(dir.filePath("renamed.qlr"), doc));
    EXPECT_EQ(documentWindowCount(), 4); // the document's, and the three untitled ones

    window->Show();
    EXPECT_TRUE(app->menuBar()->dispatch(QStringLiteral("FileSave")));
    app->openQLRFile(dir.filePath("hard.qlr"));
    EXPECT_EQ(documentWindowCount(), 5);
    EXPECT_NE(front(), window);
    ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(dir.filePath("hard2.qlr")).constData()), 0);
    app->openQLRFile(dir.filePath("hard2.qlr"));
    EXPECT_EQ(front(), window);
    EXPECT_EQ(documentWindowCount(), 5);
}

// A document that another Quillary of the user holds open is not opened here: the other one is
// asked to show it, and when it does not answer, the user is told so.
TEST_F(ShellTest, ADocumentAnotherQuillaryHoldsIsShownThereAndNotOpenedHere)
{
    QTemporaryDir dir;
    const Marks marks;
    app->setDocumentLocks(marks.folder, "");
    const QString doc = writeDocument(dir.filePath("doc.qlr"));
    const std::string key = QFile::encodeName(QFileInfo(doc).canonicalFilePath()).toStdString();
    {
        const DocumentLock stopped(marks.folder, key, "quillary-999999999"); // nobody listens there
        app->openQLRFile(doc);
    }
    EXPECT_EQ(documentWindowCount(), 0);
    EXPECT_EQ(messages(*answers), std::vector<std::string>{"Unable to open the file. \u201Cdoc.qlr\u201D is open in "
                                                           "another Quillary window that does not answer."});

    // A program that answers shows it: it is told the document's path.
    Gui::SingleInstance other(QString::fromStdString(marks.folder), "quillary-other");
    QStringList none;
    ASSERT_EQ(other.start(none, dir.path()), Gui::SingleInstance::Start::Listening);
    std::vector<QStringList> shown;
    other.setReceiver({[] { return true; }, [&](const QStringList& files) { shown.push_back(files); }});
    const DocumentLock running(marks.folder, key, other.ownSocketName());
    answers->clear();
    app->openQLRFile(doc);
    QElapsedTimer clock;
    clock.start();
    while (shown.empty() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(shown, std::vector<QStringList>{QStringList{QString::fromStdString(key)}});
    EXPECT_EQ(documentWindowCount(), 0);
    EXPECT_TRUE(answers->questions().empty());
}

// The program holds each document its windows show: from opening, through Save As (the new file
// is held before it is written, the old one let go), until the window closes. A Save As over a
// document that another Quillary holds writes nothing and says why.
TEST_F(ShellTest, TheMarkFollowsTheDocumentThroughSaveAsAndCloseAndAHeldDocumentIsNotWrittenOver)
{
    QTemporaryDir dir;
    const PrivateCache cache;
    const Marks marks;
    app->setDocumentLocks(marks.folder, "");
    const QString a = writeDocument(dir.filePath("a.qlr"));
    const QString b = dir.filePath("b.qlr");
    QuillaryFile other;
    other.setVersion("0.9");
    const QString c = dir.filePath("c.qlr");
    ASSERT_TRUE(other.writeFile(c.toStdString()));
    QFile cFile(c);
    ASSERT_TRUE(cFile.open(QIODevice::ReadOnly));
    const QByteArray cBytes = cFile.readAll();
    cFile.close();

    app->openQLRFile(a);
    MaskWindow* window = app->documentWindow(a);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(marks.held(a));
    EXPECT_FALSE(marks.held(b));

    answers->answerSaveFile(b);
    app->menuBar()->dispatch(QStringLiteral("FileSaveAs"));
    EXPECT_EQ(window->getPath(), b);
    EXPECT_FALSE(marks.held(a));
    EXPECT_TRUE(marks.held(b));

    {
        const DocumentLock elsewhere(marks.folder, QFile::encodeName(QFileInfo(c).canonicalFilePath()).toStdString(),
                                     "");
        answers->clear();
        answers->answerSaveFile(c).answerMessage(Gui::MessageButton::Action); // replace it
        app->menuBar()->dispatch(QStringLiteral("FileSaveAs"));
    }
    // The question whether to replace c.qlr, then why it is not written.
    ASSERT_EQ(messages(*answers).size(), 2u);
    EXPECT_EQ(messages(*answers)[1], "Unable to write out the file. \u201Cc.qlr\u201D is open in another Quillary "
                                     "window. Close it there, or save under another name.");
    ASSERT_TRUE(cFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(cFile.readAll(), cBytes);
    EXPECT_EQ(window->getPath(), b);
    EXPECT_TRUE(marks.held(b));
    EXPECT_FALSE(marks.held(c));

    window->close();
    settle();
    EXPECT_FALSE(marks.held(b));
}

} // namespace
