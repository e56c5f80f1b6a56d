#include "ShellFixture.h"

#include "shell/Resources.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>

namespace {

// The icon comes from the icon theme's folders beside the resources folder, as installed (and
// as the build tree's stage folder lays them out), at every size there is.
TEST_F(ShellTest, TheApplicationIconHasThePicturesOfTheInstalledIconTheme)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath("share/quillary"));
    for (const int side : {16, 48, 512}) {
        const QString size = QStringLiteral("%1x%1").arg(side);
        const QString folder = prefix.filePath("share/icons/hicolor/" + size + "/apps");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(QUILLARY_TEST_RESOURCES "/icons/" + size + "/quillary.png", folder + "/quillary.png"));
    }
    setResourceFolder(prefix.filePath("share/quillary"));
    const QIcon icon = applicationIcon();
    setResourceFolder({});
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {48, 48}, {512, 512}}));
}

} // namespace
