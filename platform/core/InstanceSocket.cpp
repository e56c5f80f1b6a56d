/*
 * Builds the folder and file name of a per-user local socket, opens the socket there and
 * serialises starts with a file lock. socketFolder and socketName give the two halves of a path,
 * and preparePrivateFolder has to succeed before the folder is used. The functions share no state;
 * what listenAt returns is the record that removeIfOurs later compares with the disk. Failures
 * come back as sentences, not as exceptions.
 */
#include "platform/core/InstanceSocket.h"

#include "platform/core/FileMessages.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace instancesocket {

std::string socketFolder(const char* runtimeFolder, uid_t uid)
{
    // A relative path would mean another folder in each working directory, and two starts could
    // miss each other.
    if (runtimeFolder && runtimeFolder[0] == '/')
        return runtimeFolder;
    return "/tmp/quillary-" + std::to_string(uid);
}

std::string preparePrivateFolder(const std::string& folder, uid_t uid)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "the folder " + folder + " cannot be made: " + systemReason(errno);
    struct stat info {};
    // lstat describes a symbolic link itself, so a link fails the next test even when it leads to
    // a folder.
    if (::lstat(folder.c_str(), &info) != 0)
        return "the folder " + folder + " cannot be read: " + systemReason(errno);
    if (!S_ISDIR(info.st_mode))
        return folder + " is not a folder";
    if (info.st_uid != uid)
        return "the folder " + folder + " belongs to another user";
    if ((info.st_mode & 077) != 0)
        return "the folder " + folder + " is open to other users";
    return {};
}

std::string socketName(std::string_view platform, std::string_view display)
{
    // ":0.1" and ":0" are one X display; the screen does not matter.
    if (const auto colon = display.rfind(':'); colon != std::string_view::npos) {
        // The dot is sought after the last colon, so the dots of a host name stay: "my.host:0.1"
        // becomes "my.host:0".
        const auto dot = display.find('.', colon);
        if (dot != std::string_view::npos &&
            display.find_first_not_of("0123456789", dot + 1) == std::string_view::npos)
            display = display.substr(0, dot);
    }
    std::string name = "quillary-";
    name += platform;
    if (!display.empty()) {
        name += '-';
        name += display;
    }
    // Starts at 9, just past "quillary-". A slash in the display becomes "_" too, which keeps the
    // result a single file name.
    for (std::size_t i = 9; i < name.size(); ++i) {
        const char c = name[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == ':' || c == '_' || c == '-';
        if (!plain)
            name[i] = '_';
    }
    return name;
}

ListeningSocket listenAt(const std::string& path)
{
    ListeningSocket result;
    const auto fail = [&](const std::string& what, int error) {
        result.error = what + ": " + systemReason(error);
        if (result.fd >= 0)
            ::close(result.fd);
        result.fd = -1;
        return result;
    };
    const std::string made = path + "." + std::to_string(::getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The longer temporary name is the one measured, and ">=" leaves room for the closing zero
    // byte.
    if (made.size() >= sizeof address.sun_path)
        return fail("the socket " + path + " cannot be made", ENAMETOOLONG);
    std::copy(made.begin(), made.end(), address.sun_path);
    result.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (result.fd < 0)
        return fail("the socket " + path + " cannot be made", errno);
    ::unlink(made.c_str()); // left by a killed start with this process id
    if (::bind(result.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail("the socket " + made + " cannot be made", errno);
    struct stat info {};
    // The rename comes last, so whoever finds the socket at path can already connect to it and its
    // mode is already set. A rename keeps the inode, so the numbers read here from the temporary
    // name also identify the file at path.
    if (::chmod(made.c_str(), 0600) != 0 || ::listen(result.fd, 16) != 0 || ::stat(made.c_str(), &info) != 0 ||
        ::rename(made.c_str(), path.c_str()) != 0) {
        // Saved first, because unlink may overwrite errno.
        const int error = errno;
        ::unlink(made.c_str());
        return fail("the socket " + path + " cannot be made", error);
    }
    result.device = info.st_dev;
    result.inode = info.st_ino;
    return result;
}

void removeIfOurs(const std::string& path, const ListeningSocket& socket)
{
    struct stat info {};
    // An inode of 0 means that listenAt made no socket, and then nothing is removed.
    if (socket.inode != 0 && ::lstat(path.c_str(), &info) == 0 && info.st_dev == socket.device &&
        info.st_ino == socket.inode)
        ::unlink(path.c_str());
}

std::optional<uid_t> peerUserId(int socketDescriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

StartLock::StartLock(const std::string& path, int timeoutMs)
{
    // O_CLOEXEC matters for the lock: a program started from this one would otherwise inherit the
    // descriptor and keep the lock held after this process closed it.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = "the lock file " + path + " cannot be opened: " + systemReason(errno);
        return;
    }
    // A start holds the lock for a moment only; one that does not let it go within the time
    // is stopped or stuck, and waiting longer would only stop this start too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Tries before looking at the clock, so a timeout of 0 still gets one attempt.
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = "the lock file " + path + " cannot be locked: " + systemReason(errno);
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            m_error = "another start held the lock file " + path + " for too long";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_locked = true;
}

// The lock file itself stays: if it were deleted, one start could hold the old file while another
// locks a new one of the same name.
StartLock::~StartLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets the lock go
}

} // namespace instancesocket
