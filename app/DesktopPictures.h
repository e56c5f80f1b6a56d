#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

// The scan for desktop pictures offered as preview backgrounds.
namespace DesktopPictures {

// Entries a scan may look at before it enters no further folder; names starting with "."
// do not count.
constexpr std::int32_t VisitBudget = 1000;
// The scan ends when this many pictures have been found.
constexpr std::int32_t MaxPictures = 50;

// The desktop pictures folder: the first existing "backgrounds" folder, then "wallpapers"
// folder, of the data folders in xdgDataDirs (":"-separated; empty means
// "/usr/local/share:/usr/share"). Empty when there is none.
QString desktopPicturesFolder(const QString& xdgDataDirs);
// The same for the environment's XDG_DATA_DIRS.
QString desktopPicturesFolder();

// Thrown inside a scan to end it at once (the budget is used up, or enough pictures).
struct ScanEnded : std::runtime_error {
    ScanEnded() : std::runtime_error("desktop picture scan ended") {}
};

// Scans folder depth first, entries in name order: names starting with "." are skipped
// without cost, every other entry takes 1 from budget, a folder is entered (a symbolic link
// to a folder is not), a picture file (a plain file, never a pipe or device) is appended to
// list and counted in fileCount. Throws ScanEnded when a folder scan starts with no budget
// left or the MaxPictures-th picture has been added. Yields to the event loop after every entry. An empty folder path
// does nothing.
void scanFolder(const QString& folder, QStringList& list, std::int32_t& budget, std::int32_t& fileCount);

// A whole scan of folder into list (not emptied first) with a budget of VisitBudget entries:
// fileCount starts at 0 and counts the pictures added. However the scan ends, what it found
// stays in list; nothing escapes.
void scan(const QString& folder, QStringList& list, std::int32_t& fileCount) noexcept;

} // namespace DesktopPictures
