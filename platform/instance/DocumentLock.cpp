#include "platform/instance/DocumentLock.h"

#include "platform/instance/InstanceSocket.h"
#include "platform/process/ProgramName.h"
#include "platform/storage/FileMessages.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The start of a lock file's contents: the program's name and a space.
constexpr std::string_view Mark = PROGRAM_FILE_NAME " ";

// "<program> <process id>\n<own socket name>\n<document path>\n"
std::string contents(const std::string& ownSocketName, const std::string& documentPath)
{
    return std::string(Mark) + std::to_string(::getpid()) + '\n' + ownSocketName + '\n' + documentPath + '\n';
}

// The holder's socket name from a lock file's contents; false while the holder has not
// written them all.
bool holderSocketOf(const std::string& text, std::string* socket)
{
    const auto first = text.find('\n');
    const auto second = first == std::string::npos ? first : text.find('\n', first + 1);
    if (!text.starts_with(Mark) || second == std::string::npos || text.back() != '\n')
        return false;
    *socket = text.substr(first + 1, second - first - 1);
    return socket->find('/') == std::string::npos && *socket != "." && *socket != "..";
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0 || text.size() > 65536)
            return text;
        text.append(buffer, std::size_t(n));
        at += n;
    }
}

} // namespace

std::string DocumentLock::fileName(const std::string& documentPath)
{
    return "document-" + InstanceSocket::hashName(documentPath) + ".lock";
}

DocumentLock::DocumentLock(const InstanceSocket::Folder& folder, const std::string& documentPath,
                           const std::string& ownSocketName)
    : m_path(folder.reachedPath(fileName(documentPath)))
    , m_shownPath(folder.shownPath(fileName(documentPath)))
{
    // A holder that has just locked the file may not have written who it is yet; one that
    // lets the document go removes the file first, and the file found open may be that one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            m_error = "the lock file " + m_shownPath + " cannot be opened: " + systemReason(errno);
            return;
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat opened {
            }, named{};
            if (::fstat(m_fd, &opened) != 0 || ::lstat(m_path.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
                opened.st_dev != named.st_dev) {
                ::close(m_fd); // removed by the holder that let it go: make it anew
                m_fd = -1;
                continue;
            }
            const std::string text = contents(ownSocketName, documentPath);
            if (::ftruncate(m_fd, 0) != 0 || ::pwrite(m_fd, text.data(), text.size(), 0) != ssize_t(text.size())) {
                // The lock holds all the same; only the way to this program is missing.
                (void)::ftruncate(m_fd, 0);
            }
            m_state = State::Held;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = "the lock file " + m_shownPath + " cannot be locked: " + systemReason(errno);
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        const bool complete = holderSocketOf(readAll(m_fd), &m_holderSocket);
        ::close(m_fd);
        m_fd = -1;
        if (complete) {
            m_state = State::HeldElsewhere;
            return;
        }
        m_holderSocket.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_state = State::HeldElsewhere; // a holder that does not say who it is
}

DocumentLock::~DocumentLock()
{
    if (m_state != State::Held || m_fd < 0)
        return;
    struct stat opened {
    }, named{};
    if (::fstat(m_fd, &opened) == 0 && ::lstat(m_path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev)
        ::unlink(m_path.c_str());
    ::close(m_fd);
}
