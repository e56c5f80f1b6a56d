#include "AtomicFile.h"

#include "FileMessages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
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

std::string folderOf(const std::string& path)
{
    const std::string prefix = folderPrefix(path);
    if (prefix.empty())
        return ".";
    return prefix.size() == 1 ? prefix : prefix.substr(0, prefix.size() - 1);
}

// The file a save to path replaces: path itself, or the end of its chain of symbolic links.
// A link to a file that does not exist yet leads to that new file. False with *error set to an
// errno value when a link cannot be read or the chain loops.
bool followLinks(const std::string& path, std::string* target, int* error)
{
    std::string current = path;
    std::vector<char> buffer(PATH_MAX);
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                *error = errno;
                return false;
            }
            *target = current;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            *target = current;
            return true;
        }
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) {
            *error = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const std::string link(buffer.data(), static_cast<std::size_t>(n));
        // A relative link is read from the folder that holds it.
        current = !link.empty() && link.front() == '/' ? link : folderPrefix(current) + link;
    }
    *error = ELOOP;
    return false;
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

// The hidden temporary files of a save of target are named this, followed by mkstemp's six
// letters and digits.
std::string temporaryPrefix(const std::string& target)
{
    std::string prefix(1, '.');
    prefix += fileNameOf(target).substr(0, 200);
    prefix += '.';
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
// that nobody holds locked. Failures leave the file where it is.
void removeLeftovers(const std::string& target)
{
    const std::string prefix = temporaryPrefix(target);
    const std::string folder = folderPrefix(target);
    DIR* listing = ::opendir(folderOf(target).c_str());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
            !std::all_of(name.end() - 6, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat locked {}, named {};
        // Still the file that was locked under that name: it is no save's any more.
        if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_ino == locked.st_ino && named.st_dev == locked.st_dev)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(listing);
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

bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error,
                         Leftovers leftovers)
{
    auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    if (path.empty())
        return fail("No file was named.");

    std::string target;
    int linkError = 0;
    if (!followLinks(path, &target, &linkError))
        return fail(saveFailedText(path, systemReason(linkError)));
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

    auto abandon = [&](int why) {
        ::unlink(temp.c_str());
        ::close(fd);
        return fail(saveFailureText(path, folder, why));
    };
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return abandon(errno);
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
        return fail(quotedFileName(path) + " was saved, but the disk reported an error while storing it: " +
                    systemReason(stored) + ".");
    return true;
}
