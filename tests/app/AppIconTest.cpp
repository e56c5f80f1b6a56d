#include "ShellFixture.h"

#include "platform/pixels/PngCodec.h"
#include "shell/Resources.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

// The icon comes from the icon theme's folders beside the resources folder, as installed (and
// as the build tree's stage folder lays them out): the sizes a window carries, up to 64
// pixels, each read when it is first asked for. A size whose file is no PNG gives no picture.
TEST_F(ShellTest, TheApplicationIconHasTheSmallPicturesOfTheInstalledIconTheme)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath("share/quillary"));
    const auto iconFile = [&](int side) {
        return prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/quillary.png").arg(side));
    };
    for (const int side : {16, 32, 48, 64, 128, 512}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(iconFile(side)).path()));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(QUILLARY_TEST_RESOURCES "/icons/%1x%1/quillary.png").arg(side), iconFile(side)));
    }
    QFile notPng(prefix.filePath("share/icons/hicolor/24x24/apps/quillary.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(notPng).path()));
    ASSERT_TRUE(notPng.open(QIODevice::WriteOnly) && notPng.write("not a picture") > 0);
    notPng.close();
    setResourceFolder(prefix.filePath("share/quillary"));
    const QIcon icon = applicationIcon();
    setResourceFolder({});
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));

    // Read when asked for: the 48 px file as it is then, here the 16 px picture.
    ASSERT_TRUE(QFile::remove(iconFile(48)));
    ASSERT_TRUE(QFile::copy(QUILLARY_TEST_RESOURCES "/icons/16x16/quillary.png", iconFile(48)));
    EXPECT_EQ(icon.pixmap(48).size(), QSize(16, 16));
    EXPECT_TRUE(icon.pixmap(24).isNull());
    const QPixmap small = icon.pixmap(16);
    EXPECT_EQ(small.size(), QSize(16, 16));
    QFile original(QUILLARY_TEST_RESOURCES "/icons/16x16/quillary.png");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    const PicturePtr expected =
        Png::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())})
            .valueOr(nullptr);
    ASSERT_TRUE(expected && expected->mask());
    const QImage image = small.toImage().convertToFormat(QImage::Format_ARGB32);
    for (const QPoint at : {QPoint(0, 0), QPoint(8, 8), QPoint(12, 3)}) {
        EXPECT_EQ(image.pixel(at) & 0xFFFFFFu, expected->pixel(at.x(), at.y()));
        EXPECT_EQ(qAlpha(image.pixel(at)), maskOpacity(expected->mask()->pixel(at.x(), at.y())));
    }
    // A larger size asked for takes the largest picture; a smaller one, the next larger scaled down.
    EXPECT_EQ(icon.pixmap(256).size(), QSize(64, 64));
    EXPECT_EQ(icon.pixmap(60).size(), QSize(60, 60));
}

} // namespace
