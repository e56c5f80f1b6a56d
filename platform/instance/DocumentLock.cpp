#include "platform/instance/DocumentLock.h"

#include "platform/process/ProgramName.h"
#include "platform/storage/FileMessages.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

// The start of a lock file's contents: the program's name and a space.
constexpr std::string_view Mark = PROGRAM_FILE_NAME " ";
// Every lock file's name is "document-….lock".
constexpr std::string_view NamePrefix = "document-";
constexpr std::string_view NameSuffix = ".lock";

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

// Whether path still names the file open at fd.
bool stillNamed(int fd, const std::string& path)
{
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
           opened.st_dev == named.st_dev;
}

struct Taken {
    DocumentLock::State state = DocumentLock::State::Failed;
    int fd = -1;
    std::string holderSocket;
    std::string error;
};

// Takes the lock file name in folder for the holder that text describes.
Taken take(const InstanceSocket::Folder& folder, const std::string& name, const std::string& text)
{
    const std::string path = folder.reachedPath(name);
    Taken out;
    // A holder that has just locked the file may not have written who it is yet; one that
    // lets the document go (or a start that removes what a killed holder left) removes the file
    // first, and the file found open may be that one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            out.error = "the lock file " + folder.shownPath(name) + " cannot be opened: " + systemReason(errno);
            return out;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (!stillNamed(fd, path)) {
                ::close(fd); // removed meanwhile: make it anew
                continue;
            }
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != ssize_t(text.size())) {
                // The lock holds all the same; only the way to this program is missing.
                (void)::ftruncate(fd, 0);
            }
            out.state = DocumentLock::State::Held;
            out.fd = fd;
            return out;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            out.error = "the lock file " + folder.shownPath(name) + " cannot be locked: " + systemReason(errno);
            ::close(fd);
            return out;
        }
        const bool complete = holderSocketOf(readAll(fd), &out.holderSocket);
        ::close(fd);
        if (complete) {
            out.state = DocumentLock::State::HeldElsewhere;
            return out;
        }
        out.holderSocket.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    out.state = DocumentLock::State::HeldElsewhere; // a holder that does not say who it is
    return out;
}

// Lets the lock file at path go: it is removed while it is still locked, when it is still the
// file of that name, then unlocked.
void release(int& fd, const std::string& path)
{
    if (fd < 0)
        return;
    if (stillNamed(fd, path))
        ::unlink(path.c_str());
    ::close(fd);
    fd = -1;
}

std::string hexadecimal(std::uint64_t value)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), Digits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return out;
}

} // namespace

std::optional<DocumentLock::FileId> DocumentLock::fileOf(const std::string& path)
{
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_INO | STATX_BTIME, &info) != 0)
        return std::nullopt;
    FileId file;
    file.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    file.inode = info.stx_ino;
    if ((info.stx_mask & STATX_BTIME) != 0)
        file.born = std::int64_t(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec;
    return file;
}

std::string DocumentLock::fileName(const std::string& documentPath)
{
    return std::string(NamePrefix) + InstanceSocket::hashName(documentPath) + std::string(NameSuffix);
}

std::string DocumentLock::fileName(const FileId& file)
{
    return std::string(NamePrefix) + hexadecimal(file.device) + '-' + hexadecimal(file.inode) + '-' +
           hexadecimal(std::uint64_t(file.born)) + std::string(NameSuffix);
}

DocumentLock::DocumentLock(const InstanceSocket::Folder& folder, const std::string& documentPath,
                           const std::string& ownSocketName)
    : m_folder(folder)
    , m_documentPath(documentPath)
    , m_ownSocketName(ownSocketName)
{
    Taken path = take(m_folder, fileName(documentPath), contents(ownSocketName, documentPath));
    m_state = path.state;
    m_holderSocket = std::move(path.holderSocket);
    m_error = std::move(path.error);
    if (m_state != State::Held)
        return;
    m_pathFd = path.fd;
    // The path is this program's; its file may be another's, under another name.
    m_state = holdFile();
    if (m_state != State::Held)
        release(m_pathFd, m_folder.reachedPath(fileName(documentPath)));
}

DocumentLock::~DocumentLock()
{
    if (m_file)
        release(m_fileFd, m_folder.reachedPath(fileName(*m_file)));
    release(m_pathFd, m_folder.reachedPath(fileName(m_documentPath)));
}

bool DocumentLock::followFile()
{
    return m_state == State::Held && holdFile() == State::Held;
}

DocumentLock::State DocumentLock::holdFile()
{
    const std::optional<FileId> file = fileOf(m_documentPath);
    if (file == m_file)
        return State::Held; // the same file, or still none (a document still to be written)
    Taken taken;
    taken.state = State::Held;
    if (file) {
        taken = take(m_folder, fileName(*file), contents(m_ownSocketName, m_documentPath));
        m_holderSocket = std::move(taken.holderSocket);
        m_error = std::move(taken.error);
    }
    if (m_file)
        release(m_fileFd, m_folder.reachedPath(fileName(*m_file)));
    m_fileFd = taken.fd;
    m_file = taken.state == State::Held ? file : std::nullopt;
    return taken.state;
}

void DocumentLock::removeLeft(const InstanceSocket::Folder& folder)
{
    DIR* entries = ::opendir(folder.reached.c_str());
    if (!entries)
        return;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(NamePrefix) || !name.ends_with(NameSuffix))
            continue;
        // Nobody holds a lock file that can be locked: its holder has ended. It is removed
        // while locked, so that one who takes it meanwhile makes it anew (see take).
        int fd = ::open(folder.reachedPath(std::string(name)).c_str(),
                        O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            release(fd, folder.reachedPath(std::string(name)));
        else
            ::close(fd);
    }
    ::closedir(entries);
}
