#include "platform/storage/AtomicFile.h"

#include "platform/process/ProgramName.h"
#include "platform/storage/FileMessages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The folder part of a path, with its final slash ("a/b/" of "a/b/c"); empty for a bare name.
std::string folderPrefix(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The path of name in folder.
std::string inFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// How many names a new file tries before it gives up: a folder never holds that many of them.
constexpr std::uint32_t MaxNumberedNames = 1000000;

std::string folderOf(const std::string& path)
{
    const std::string prefix = folderPrefix(path);
    if (prefix.empty())
        return ".";
    return prefix.size() == 1 ? prefix : prefix.substr(0, prefix.size() - 1);
}

// The file a save to path replaces: path itself, or the end of its chain of symbolic links.
// A link to a file that does not exist yet leads to that new file. Fails with an errno value
// when a link cannot be read or the chain loops.
Result<std::string, int> followLinks(const std::string& path)
{
    std::string current = path;
    std::vector<char> buffer(PATH_MAX);
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return Failed{errno};
            return current;
        }
        if (!S_ISLNK(st.st_mode))
            return current;
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buffer.size())
            return Failed{n < 0 ? errno : ENAMETOOLONG};
        const std::string link(buffer.data(), static_cast<std::size_t>(n));
        // A relative link is read from the folder that holds it.
        current = !link.empty() && link.front() == '/' ? link : folderPrefix(current) + link;
    }
    return Failed{ELOOP};
}

// The process's file-creation mask, read without changing it where the system allows (umask()
// sets it for every thread while it reads it).
mode_t currentUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &value) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(value & 0777u);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Why a save of path failed, as the end of a sentence; folder is the real file's folder.
std::string saveFailureText(const std::string& path, const std::string& folder, int error)
{
    std::string why;
    switch (error) {
    case EACCES:
    case EPERM:
        why = "you do not have permission to write in the folder " + quotedFileName(folder);
        break;
    case ENOENT:
    case ENOTDIR:
        why = "the folder " + quotedFileName(folder) + " does not exist";
        break;
    case ENOSPC:
    case EDQUOT:
        why = "the disk is full";
        break;
    case EROFS:
        why = "the disk is read-only";
        break;
    case EFBIG:
        why = "the file is too large";
        break;
    default:
        why = systemReason(error);
    }
    return saveFailedText(path, why);
}

// Flushes the folder's list of names, so that the rename reaches the disk; returns the errno
// value of a failed flush. A folder that cannot be opened (one may write in it but not list
// it) is left to the system, and file systems that cannot flush a folder say so with EINVAL:
// neither is a failure.
int syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int result = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        result = errno;
    ::close(fd);
    return result;
}

// The mark of the program's own temporary files: no other program names its files so, and a
// user's own hidden files beside a document (".Icons.qlr.backup", an editor's or rsync's
// ".Icons.qlr.a1B2c3") never carry it.
constexpr std::string_view TemporaryMark = PROGRAM_FILE_NAME "-";
constexpr std::size_t RandomLength = 6; // mkstemp's letters and digits

// The hidden temporary files of a save of target are named this, followed by mkstemp's six
// letters and digits: ".Icons.qlr.<program>-a1B2c3".
std::string temporaryPrefix(const std::string& target)
{
    std::string prefix(1, '.');
    prefix += fileNameOf(target).substr(0, 200);
    prefix += '.';
    prefix += TemporaryMark;
    return prefix;
}

// Makes target's hidden temporary file and locks it for as long as it is open, so that the
// clean-up of another save (removeLeftovers) leaves it alone. One that such a clean-up removed
// between its making and its locking is made anew. Returns the descriptor, or -1 with errno set.
int makeLockedTemporary(const std::string& target, std::string* temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = folderPrefix(target) + temporaryPrefix(target) + "XXXXXX";
        const int fd = ::mkostemp(temp->data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Removes the hidden temporary files of saves of target that were cut short (the program was
// killed or the machine stopped) before they could be renamed or removed: those of its name
// that carry the program's mark, are regular files of the user's own and that nobody holds
// locked. Any other file stays, whatever its name. Failures leave the file where it is.
void removeLeftovers(const std::string& target)
{
    const std::string prefix = temporaryPrefix(target);
    const std::string folder = folderPrefix(target);
    DIR* listing = ::opendir(folderOf(target).c_str());
    if (!listing)
        return;
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + RandomLength || name.compare(0, prefix.size(), prefix) != 0 ||
            !std::all_of(name.end() - RandomLength, name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat locked {
        }, named{};
        // Still the file that was locked under that name: it is no save's any more.
        if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && locked.st_uid == user &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_ino == locked.st_ino && named.st_dev == locked.st_dev)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(listing);
}

// Gives the temporary file its permissions and bytes and flushes them to the disk; returns 0,
// or the errno value of what failed.
int fillTemporary(int fd, mode_t mode, std::span<const std::uint8_t> bytes)
{
    if (::fchmod(fd, mode) != 0)
        return errno;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) != 0 ? errno : 0;
}

// Gives the file at from the name to unless something is there under that name already
// (EEXIST). Returns 0 or an errno value. File systems that cannot refuse a rename so (network
// file systems) have the name taken by a new empty file first, which the rename then replaces.
int renameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    const int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0)
        return errno;
    ::close(claim);
    if (::rename(from.c_str(), to.c_str()) == 0)
        return 0;
    const int why = errno;
    ::unlink(to.c_str());
    return why;
}

// Whether the existing regular file at path, of status st, is one a save must not replace.
bool refusesWriting(const std::string& path, const struct stat& st)
{
    if ((st.st_mode & 0222) == 0)
        return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM);
}

} // namespace

bool isReadOnlyFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && refusesWriting(path, st);
}

Result<void> writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, Leftovers leftovers)
{
    auto fail = [](std::string text) { return Failed{std::move(text)}; };
    if (path.empty())
        return fail("No file was named.");

    const auto followed = followLinks(path);
    if (!followed)
        return fail(saveFailedText(path, systemReason(followed.why())));
    const std::string& target = *followed;
    const std::string folder = folderOf(target);
    if (target.back() == '/')
        return fail(notRegularFileText(path, S_IFDIR));

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return fail(notRegularFileText(path, existing.st_mode));
    if (exists && refusesWriting(target, existing))
        return fail(readOnlyText(path));
    // An existing file keeps its permissions; a new one gets what any new file would.
    const mode_t mode = exists ? (existing.st_mode & 07777) : (0666 & ~currentUmask());

    // A hidden name, so that the temporary file of a save cut short does not clutter the folder
    // until a later save of the file removes it.
    std::string temp;
    const int fd = makeLockedTemporary(target, &temp);
    if (fd < 0)
        return fail(saveFailureText(path, folder, errno));

    auto abandon = [&](int why) -> Result<void> {
        ::unlink(temp.c_str());
        ::close(fd);
        return fail(saveFailureText(path, folder, why));
    };
    if (const int why = fillTemporary(fd, mode, bytes))
        return abandon(why);
    // Renamed while still locked; its bytes are on the disk already, so closing it cannot lose
    // them.
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return abandon(errno);
    int stored = ::close(fd) != 0 ? errno : 0;
    if (stored == 0)
        stored = syncFolder(folder);
    if (leftovers == Leftovers::Remove)
        removeLeftovers(target);
    if (stored != 0)
        return fail(quotedFileName(path) +
                    " was saved, but the disk reported an error while storing it: " + systemReason(stored) + ".");
    return {};
}

Result<std::string> writeNewFileAtomically(const std::string& folder,
                                           const std::function<std::string(std::uint32_t)>& name,
                                           std::span<const std::uint8_t> bytes)
{
    const std::string first = inFolder(folder, name(0));
    auto fail = [](std::string text) { return Failed{std::move(text)}; };
    std::string temp;
    const int fd = makeLockedTemporary(first, &temp);
    if (fd < 0)
        return fail(saveFailureText(first, folder, errno));
    auto abandon = [&](const std::string& path, int why) -> Result<std::string> {
        ::unlink(temp.c_str());
        ::close(fd);
        return fail(saveFailureText(path, folder, why));
    };
    if (const int why = fillTemporary(fd, 0666 & ~currentUmask(), bytes))
        return abandon(first, why);
    std::string path;
    for (std::uint32_t n = 0;; ++n) {
        if (n == MaxNumberedNames)
            return abandon(first, EEXIST);
        path = inFolder(folder, name(n));
        const int why = renameWithoutReplacing(temp, path);
        if (why == 0)
            break;
        if (why != EEXIST)
            return abandon(path, why);
    }
    int stored = ::close(fd) != 0 ? errno : 0;
    if (stored == 0)
        stored = syncFolder(folder);
    removeLeftovers(first);
    if (stored != 0)
        return fail(quotedFileName(path) +
                    " was saved, but the disk reported an error while storing it: " + systemReason(stored) + ".");
    return fileNameOf(path);
}
