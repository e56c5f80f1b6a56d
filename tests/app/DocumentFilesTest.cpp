// Saving documents under the application: the document list follows the window's file.
#include "files/QuillaryFile.h"
#include "ShellFixture.h"

#include <QTemporaryDir>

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
    EXPECT_TRUE(app->documentWindow(a)->images[3]->hasData());
}

} // namespace
