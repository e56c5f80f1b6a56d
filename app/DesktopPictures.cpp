/*
 * Finds the folder of desktop pictures among the XDG data folders and collects the picture files
 * below it. The walk goes depth first, with one visit budget and one picture count shared by all
 * levels. ScanEnded, thrown at any depth, unwinds the whole walk to scan, which swallows it and
 * keeps what the list holds.
 */
#include "app/DesktopPictures.h"

#include "platform/gui/PictureFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace DesktopPictures {

QString desktopPicturesFolder(const QString& xdgDataDirs)
{
    QString dirs = xdgDataDirs;
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    const QStringList roots = dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The name outranks the root: with /a:/b, an existing /b/backgrounds is chosen before
    // /a/wallpapers.
    for (const char* name : {"backgrounds", "wallpapers"})
        for (const QString& root : roots) {
            const QFileInfo folder(QDir(root).filePath(QLatin1String(name)));
            if (folder.isDir())
                return folder.absoluteFilePath();
        }
    return {};
}

QString desktopPicturesFolder()
{
    return desktopPicturesFolder(qEnvironmentVariable("XDG_DATA_DIRS"));
}

void scanFolder(const QString& folder, QStringList& list, std::int32_t& budget, std::int32_t& fileCount)
{
    if (budget <= 0)
        throw ScanEnded();
    // QDir would take an empty path as the current directory.
    if (folder.isEmpty())
        return;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().startsWith(QLatin1Char('.'))) {
            --budget;
            if (entry.isDir()) {
                // A linked folder could lead back to one above it and repeat the walk.
                if (!entry.isSymLink())
                    scanFolder(entry.absoluteFilePath(), list, budget, fileCount);
            } else if (entry.isFile() && isPictureFile(entry.absoluteFilePath())) {
                // Plain files only: opening a named pipe or a device could block for good.
                list.append(entry.absoluteFilePath());
                if (++fileCount >= MaxPictures)
                    throw ScanEnded();
            }
        }
        // Handlers run from here can see the list partly filled.
        QCoreApplication::processEvents();
    }
}

void scan(const QString& folder, QStringList& list, std::int32_t& fileCount) noexcept
{
    std::int32_t budget = VisitBudget;
    fileCount = 0;
    try {
        scanFolder(folder, list, budget, fileCount);
    } catch (...) {
        // The scan ended early: the pictures found so far stay.
    }
}

} // namespace DesktopPictures
