#include "platform/core/InstanceSocket.h"

#include "platform/core/FileMessages.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace instancesocket {

std::string socketFolder(const char* runtimeFolder, uid_t uid)
{
    if (runtimeFolder && runtimeFolder[0] == '/')
        return runtimeFolder;
    return "/tmp/quillary-" + std::to_string(uid);
}

std::string preparePrivateFolder(const std::string& folder, uid_t uid)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "the folder " + folder + " cannot be made: " + systemReason(errno);
    struct stat info {};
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
    for (std::size_t i = 9; i < name.size(); ++i) {
        const char c = name[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == ':' || c == '_' || c == '-';
        if (!plain)
            name[i] = '_';
    }
    return name;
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
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = "the lock file " + path + " cannot be opened: " + systemReason(errno);
        return;
    }
    // A start holds the lock for a moment only; one that does not let it go within the time
    // is stopped or stuck, and waiting longer would only stop this start too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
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

StartLock::~StartLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets the lock go
}

} // namespace instancesocket
