#include "shell/Resources.h"

#include "platform/gui/PictureFile.h"
#include "platform/gui/PictureImage.h"
#include "shell/MaskMenuBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

namespace {

QString g_resourceFolder;
PicturePtr g_splash;

} // namespace

QString resourceFolder()
{
    if (!g_resourceFolder.isEmpty())
        return QFileInfo(g_resourceFolder).isDir() ? g_resourceFolder : QString();
    const QFileInfo folder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/quillary")));
    return folder.isDir() ? folder.canonicalFilePath() : QString();
}

void setResourceFolder(const QString& folder)
{
    g_resourceFolder = folder;
}

PicturePtr SplashScreen()
{
    if (g_splash)
        return g_splash;
    const QString folder = resourceFolder();
    if (folder.isEmpty())
        return nullptr;
    g_splash = openPictureFile(QDir(folder).filePath(QStringLiteral("Splash Screen.png"))).valueOr(nullptr);
    return g_splash;
}

void forgetSplashScreen()
{
    g_splash.reset();
}

QIcon applicationIcon()
{
    QIcon icon;
    const QString folder = resourceFolder();
    if (!folder.isEmpty()) {
        const QDir sizes(QDir(folder).filePath(QStringLiteral("../icons/hicolor")));
        for (const QString& size : sizes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString path = sizes.filePath(size + QStringLiteral("/apps/quillary.png"));
            if (!QFileInfo(path).isFile())
                continue;
            if (const PicturePtr picture = openPictureFile(path).valueOr(nullptr))
                icon.addPixmap(QPixmap::fromImage(Gui::toQImage(*picture)));
        }
    }
    return icon.isNull() ? QIcon::fromTheme(QStringLiteral("quillary")) : icon;
}

QAction* WindowMenu()
{
    MaskMenuBar* bar = MaskMenuBar::instance();
    return bar ? bar->find(QStringLiteral("WindowMenu")) : nullptr;
}

QAction* FileCloseAll()
{
    MaskMenuBar* bar = MaskMenuBar::instance();
    return bar ? bar->find(QStringLiteral("FileCloseAll")) : nullptr;
}
