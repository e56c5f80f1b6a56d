/*
 * Checks how desktop pictures are found and read: the choice of the folder, the walk that fills a
 * list of paths, and the loading of one picture by its index. The tests lay out temporary folder
 * trees of their own and mostly compare paths relative to the root. Scans go through the
 * application, except in the budget test, which calls the folder scan directly to see its counter
 * and the exception that ends it.
 */
#include "app/DesktopPictures.h"
#include "ShellFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include <sys/stat.h>

namespace {

// A folder tree for the scan; pictures are copies of one small PNG.
class Tree {
public:
    QString path(const QString& relative = {}) const { return m_dir.filePath(relative); }

    void picture(const QString& relative)
    {
        // QFile::copy creates no folders, so the parent has to exist first.
        makeParent(relative);
        ASSERT_TRUE(QFile::copy(QUILLARY_TEST_RESOURCES "/quillary.png", path(relative)));
    }
    void other(const QString& relative)
    {
        makeParent(relative);
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    void folder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(path(relative))); }

private:
    void makeParent(const QString& relative) { QDir().mkpath(QFileInfo(path(relative)).path()); }
    QTemporaryDir m_dir;
};

// Strips the temporary root, which differs at every run, so that expected lists can be fixed
// names.
QStringList names(const QStringList& paths, const QString& root)
{
    QStringList out;
    for (const QString& p : paths)
        out.append(QDir(root).relativeFilePath(p));
    return out;
}

} // namespace

TEST(DesktopPicturesFolder, IsTheFirstBackgroundsThenWallpapersFolderOfTheDataFolders)
{
    Tree tree;
    tree.folder("one/wallpapers");
    tree.folder("two/backgrounds");
    tree.folder("three/backgrounds");
    const QString dirs = tree.path("none") + ":" + tree.path("one") + ":" + tree.path("two") + ":" + tree.path("three");
    // The kind of folder counts before the order of the data folders: one/wallpapers comes
    // earlier, yet two/backgrounds is chosen, and it beats three/backgrounds by order.
    EXPECT_EQ(DesktopPictures::desktopPicturesFolder(dirs), tree.path("two/backgrounds"));
    EXPECT_EQ(DesktopPictures::desktopPicturesFolder(tree.path("one")), tree.path("one/wallpapers"));
    EXPECT_EQ(DesktopPictures::desktopPicturesFolder(tree.path("none")), QString());
}

TEST_F(ShellTest, TheScanKeepsTheFirstFiftyPicturesInNameOrder)
{
    Tree tree;
    // Padded to two digits so that name order is number order: of p00 to p59, p00 to p49 are kept.
    for (int i = 0; i < 60; ++i)
        tree.picture(QString("p%1.png").arg(i, 2, 10, QChar('0')));
    // The entry already there must be gone after the scan, or the first name would not be p00.png.
    QStringList list{"stale"};
    app->scanForPictures(tree.path(), list);
    ASSERT_EQ(list.size(), 50);
    EXPECT_EQ(names(list, tree.path()).first(), "p00.png");
    EXPECT_EQ(names(list, tree.path()).last(), "p49.png");
}

TEST_F(ShellTest, TheScanWalksDepthFirstSkipsDotNamesAndSymbolicLinksAndTakesOnlyPictures)
{
    Tree tree;
    tree.picture("a.png");
    tree.picture("b/inner.png");
    tree.picture("b/c/deep.png");
    tree.other("b/readme.txt");
    tree.picture("c.png");
    tree.picture(".hidden/secret.png");
    tree.picture(".dot.png");
    tree.picture("target/linked.png");
    // If the link were followed, the picture in target would be listed a second time as
    // link/linked.png.
    ASSERT_TRUE(QFile::link(tree.path("target"), tree.path("link")));
    QStringList list;
    app->scanForPictures(tree.path(), list);
    // Files and folders share one name order, and a folder is walked in full where it stands: in
    // b, the folder c comes before inner.png, so b/c/deep.png precedes b/inner.png.
    EXPECT_EQ(names(list, tree.path()),
              (QStringList{"a.png", "b/c/deep.png", "b/inner.png", "c.png", "target/linked.png"}));
}

TEST_F(ShellTest, TheScanLooksOnlyIntoPlainFiles)
{
    // A named pipe would block the scan for good once opened for reading.
    Tree tree;
    tree.picture("a.png");
    ASSERT_EQ(mkfifo(tree.path("b.png").toLocal8Bit().constData(), 0600), 0);
    tree.picture("c.png");
    QStringList list;
    app->scanForPictures(tree.path(), list);
    EXPECT_EQ(names(list, tree.path()), (QStringList{"a.png", "c.png"}));
}

TEST_F(ShellTest, OnceTheBudgetIsSpentNoFurtherFolderIsEntered)
{
    Tree tree;
    for (int i = 0; i < 1200; ++i)
        tree.other(QString("f%1.txt").arg(i, 4, 10, QChar('0')));
    tree.picture("g.png");    // after the budget: still looked at in this folder
    tree.picture("h/in.png"); // entering h ends the scan
    tree.picture("i.png");
    QStringList list;
    std::int32_t budget = DesktopPictures::VisitBudget;
    std::int32_t found = 0;
    EXPECT_THROW(DesktopPictures::scanFolder(tree.path(), list, budget, found), DesktopPictures::ScanEnded);
    EXPECT_EQ(names(list, tree.path()), QStringList{"g.png"});
    // Each entry looked at costs one: 1200 text files, g.png and the folder h make 1202, which
    // leaves -202. A spent budget does not stop the files of the current folder, but entering h
    // does, so i.png is never reached.
    EXPECT_EQ(budget, 1000 - 1202);

    // With budget left the subfolder is scanned.
    Tree small;
    small.picture("h/in.png");
    // The list still holds g.png from the scan above; a size of 1 shows that it was replaced, not
    // added to.
    app->scanForPictures(small.path(), list);
    EXPECT_EQ(list.size(), 1);
}

TEST_F(ShellTest, PreviewPicturesAreReadAtEveryCall)
{
    Tree tree;
    tree.picture("good.png");
    tree.other("bad.png");
    app->backgroundPictures = {tree.path("good.png"), tree.path("bad.png")};
    PicturePtr good = app->loadPreviewPicture(0);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->width(), 256);
    EXPECT_EQ(app->loadPreviewPicture(1), nullptr);
    // A listed file that gives no picture yields null, while an index outside the two entries
    // throws.
    EXPECT_THROW(app->loadPreviewPicture(2), std::out_of_range);
    EXPECT_THROW(app->loadPreviewPicture(-1), std::out_of_range);
    QFile::remove(tree.path("good.png"));
    EXPECT_EQ(app->loadPreviewPicture(0), nullptr);
}
