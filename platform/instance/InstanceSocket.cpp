#include "platform/instance/InstanceSocket.h"

#include "platform/instance/HandOverMessage.h"
#include "platform/process/ProgramName.h"
#include "platform/storage/FileMessages.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace InstanceSocket {

namespace {

using Clock = std::chrono::steady_clock;

// The start of the names of the program's sockets: the display's, and each program's own.
constexpr std::string_view NamePrefix = PROGRAM_FILE_NAME "-";

// A socket's file name stays well inside the address even when reached through a folder's
// descriptor ("/proc/self/fd/<n>/").
constexpr std::size_t MaxNameBytes = 64;

// How long a start that got no answer waits for a second one.
constexpr int RecheckMs = 500;

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string plain(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == ':' || c == '_' || c == '-';
        if (!kept)
            c = '_';
    }
    return out;
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string pathIn(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + '/' + name;
}

// Makes folder and any missing folder above it, each 0700.
bool makeFolders(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    const auto slash = folder.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    if (!makeFolders(folder.substr(0, slash)))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool sameFile(const std::string& path, dev_t device, ino_t inode)
{
    struct stat info {};
    return inode != 0 && ::lstat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

// Waits until fd is ready for events or the deadline passes; true when it is ready. A process
// that runs again only after the deadline (it was stopped while it waited) still looks once:
// an answer that came meanwhile counts.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready{fd, events, 0};
        const int n = ::poll(&ready, 1, int(std::clamp<long long>(left, 0, 60000)));
        if (n > 0)
            return true;
        if ((n == 0 && left <= 0) || (n < 0 && errno != EINTR))
            return false;
    }
}

} // namespace

// ---- The display -------------------------------------------------------------------------------

DisplayEnvironment displayEnvironment(int argc, const char* const* args)
{
    DisplayEnvironment environment;
    environment.platform = environmentValue("QT_QPA_PLATFORM");
    environment.xDisplay = environmentValue("DISPLAY");
    environment.waylandDisplay = environmentValue("WAYLAND_DISPLAY");
    environment.sessionType = environmentValue("XDG_SESSION_TYPE");
    environment.desktop = environmentValue("XDG_CURRENT_DESKTOP") + ":" + environmentValue("XDG_SESSION_DESKTOP");
    environment.runtimeFolder = environmentValue("XDG_RUNTIME_DIR");
    // Qt takes "-platform name" and "-display name", with one dash or two.
    for (int i = 0; i + 1 < argc; ++i) {
        std::string_view option = args[i] ? args[i] : "";
        if (option.starts_with("--"))
            option.remove_prefix(1);
        if (option == "-platform")
            environment.platform = args[++i];
        else if (option == "-display")
            environment.xDisplay = args[++i];
    }
    return environment;
}

std::string platformOf(const DisplayEnvironment& environment)
{
    std::string_view asked = environment.platform;
    asked = asked.substr(0, asked.find(';'));
    asked = asked.substr(0, asked.find(':'));
    if (!asked.empty())
        return lowered(asked);
    const bool waylandSession = environment.sessionType == "wayland" || !environment.waylandDisplay.empty();
    if (waylandSession && lowered(environment.desktop).find("gnome") == std::string::npos)
        return "wayland";
    return "xcb";
}

std::string canonicalXDisplay(std::string_view display)
{
    if (display.empty() || display.front() == '/')
        return std::string(display); // a socket's path: as it stands
    const auto colon = display.rfind(':');
    if (colon == std::string_view::npos)
        return std::string(display);
    const std::string_view tail = display.substr(colon + 1); // "0" or "0.1"
    const auto dot = tail.find('.');
    std::string_view number = tail.substr(0, dot);
    if (!allDigits(number) || (dot != std::string_view::npos && !allDigits(tail.substr(dot + 1))))
        return std::string(display);
    while (number.size() > 1 && number.front() == '0')
        number.remove_prefix(1);

    std::string host = lowered(display.substr(0, colon));
    if (const auto slash = host.find('/'); slash != std::string::npos) {
        const std::string protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
        if (protocol == "unix" || protocol == "local")
            host.clear();
    }
    if (host == "unix")
        host.clear();
    return host + ':' + std::string(number);
}

std::string socketName(std::string_view platform, std::string_view display)
{
    const std::string shown = platform == "xcb" ? canonicalXDisplay(display) : std::string(display);
    std::string name = std::string(NamePrefix) + plain(platform);
    if (!shown.empty())
        name += '-' + plain(shown);
    if (name.size() > MaxNameBytes)
        name = std::string(NamePrefix) + plain(platform.substr(0, 20)) + '-' + hashName(shown);
    return name;
}

std::string socketName(const DisplayEnvironment& environment)
{
    const std::string platform = platformOf(environment);
    if (platform == "xcb")
        return socketName(platform, environment.xDisplay);
    if (!platform.starts_with("wayland"))
        return socketName(platform, {});
    std::string_view display = environment.waylandDisplay;
    if (display.empty())
        display = "wayland-0";
    const std::string folder = withoutTrailingSlashes(environment.runtimeFolder) + '/';
    if (folder.size() > 1 && display.starts_with(folder))
        display.remove_prefix(folder.size());
    return socketName(platform, display);
}

std::string hashName(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        out[std::size_t(i)] = Digits[hash & 15];
    return out;
}

// ---- The folder ----------------------------------------------------------------------------------

std::string socketFolder(const char* runtimeFolder, const char* cacheHome, const char* home)
{
    const auto absolute = [](const char* path) { return path && path[0] == '/'; };
    if (absolute(runtimeFolder))
        return pathIn(withoutTrailingSlashes(runtimeFolder), PROGRAM_FILE_NAME);
    if (absolute(cacheHome))
        return pathIn(withoutTrailingSlashes(cacheHome), PROGRAM_FILE_NAME);
    if (absolute(home))
        return pathIn(withoutTrailingSlashes(home), ".cache/" PROGRAM_FILE_NAME);
    return {};
}

std::string socketFolder()
{
    const char* home = std::getenv("HOME");
    std::string fromDatabase;
    if (!home || home[0] != '/') {
        if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir)
            fromDatabase = user->pw_dir;
        home = fromDatabase.c_str();
    }
    return socketFolder(std::getenv("XDG_RUNTIME_DIR"), std::getenv("XDG_CACHE_HOME"), home);
}

std::string Folder::shownPath(const std::string& name) const
{
    return pathIn(shown, name);
}

std::string Folder::reachedPath(const std::string& name) const
{
    return pathIn(reached, name);
}

PrivateFolder::PrivateFolder(const std::string& path, uid_t uid)
{
    if (!makeFolders(path)) {
        m_error = "the folder " + path + " cannot be made: " + systemReason(errno);
        return;
    }
    // What is checked is what the descriptor holds, and the descriptor is what is used.
    m_fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (m_fd < 0) {
        const int error = errno;
        struct stat named {};
        if (error == ENOTDIR || error == ELOOP || (::lstat(path.c_str(), &named) == 0 && !S_ISDIR(named.st_mode)))
            m_error = path + " is not a folder";
        else
            m_error = "the folder " + path + " cannot be read: " + systemReason(error);
        return;
    }
    if (::fstat(m_fd, &info) != 0)
        m_error = "the folder " + path + " cannot be read: " + systemReason(errno);
    else if (!S_ISDIR(info.st_mode))
        m_error = path + " is not a folder";
    else if (info.st_uid != uid)
        m_error = "the folder " + path + " belongs to another user";
    else if ((info.st_mode & 077) != 0)
        m_error = "the folder " + path + " is open to other users";
    if (!m_error.empty()) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    // The descriptor's path in /proc reaches the folder itself. Without /proc (a system that
    // does not mount it) the folder is reached by its path, as checked a moment ago.
    const std::string reached = "/proc/self/fd/" + std::to_string(m_fd);
    struct stat through {};
    const bool viaDescriptor = ::stat(reached.c_str(), &through) == 0 && through.st_dev == info.st_dev &&
                               through.st_ino == info.st_ino;
    m_folder = Folder(path, viaDescriptor ? reached : path);
}

PrivateFolder::~PrivateFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string ownSocketName()
{
    return std::string(NamePrefix) + std::to_string(::getpid());
}

// ---- Addresses -------------------------------------------------------------------------------------

SocketAddress::SocketAddress(const Folder& folder, const std::string& name)
{
    m_address.sun_family = AF_UNIX;
    std::string path = folder.reachedPath(name);
    if (path.size() >= sizeof m_address.sun_path) {
        m_folder = ::open(folder.reached.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0) {
            m_error = "the folder " + folder.shown + " cannot be opened: " + systemReason(errno);
            return;
        }
        path = "/proc/self/fd/" + std::to_string(m_folder) + '/' + name;
        if (path.size() >= sizeof m_address.sun_path) {
            m_error = "the socket " + name + " cannot be made: " + systemReason(ENAMETOOLONG);
            return;
        }
    }
    std::copy(path.begin(), path.end(), m_address.sun_path);
    m_valid = true;
}

SocketAddress::~SocketAddress()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

// ---- The running program's socket -----------------------------------------------------------------

ListeningSocket listenAt(const Folder& folder, const std::string& name, const std::string& ownName)
{
    ListeningSocket result;
    const std::string path = folder.reachedPath(name);
    const std::string ownPath = folder.reachedPath(ownName);
    const std::string shownPath = folder.shownPath(name);
    const std::string shownOwnPath = folder.shownPath(ownName);
    const auto fail = [&](const std::string& what, int error) {
        result.error = what + ": " + systemReason(error);
        if (result.fd >= 0)
            ::close(result.fd);
        result.fd = -1;
        result.inode = 0;
        return result;
    };
    const SocketAddress address(folder, ownName);
    if (!address.valid()) {
        result.error = address.error();
        return result;
    }
    result.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (result.fd < 0)
        return fail("the socket " + shownPath + " cannot be made", errno);
    ::unlink(ownPath.c_str()); // left by a killed program with this process id
    if (::bind(result.fd, address.address(), address.length()) != 0)
        return fail("the socket " + shownOwnPath + " cannot be made", errno);
    struct stat info {};
    if (::chmod(ownPath.c_str(), 0600) != 0 || ::listen(result.fd, 64) != 0 || ::stat(ownPath.c_str(), &info) != 0) {
        const int error = errno;
        ::unlink(ownPath.c_str());
        return fail("the socket " + shownOwnPath + " cannot be made", error);
    }
    result.device = info.st_dev;
    result.inode = info.st_ino;
    // The display's name comes in one step, over a socket that a killed program left.
    const std::string linked = path + ".new-" + std::to_string(::getpid());
    ::unlink(linked.c_str());
    if (::link(ownPath.c_str(), linked.c_str()) != 0 || ::rename(linked.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(linked.c_str());
        ::unlink(ownPath.c_str());
        return fail("the socket " + shownPath + " cannot be made", error);
    }
    return result;
}

void removeIfOurs(const Folder& folder, const std::string& name, const std::string& ownName,
                  const ListeningSocket& socket)
{
    for (const std::string& file : {folder.reachedPath(name), folder.reachedPath(ownName)})
        if (sameFile(file, socket.device, socket.inode))
            ::unlink(file.c_str());
}

void removeLeftOwnNames(const Folder& folder)
{
    DIR* entries = ::opendir(folder.reached.c_str());
    if (!entries)
        return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(NamePrefix) || !allDigits(name.substr(NamePrefix.size())) ||
            name.size() > NamePrefix.size() + 11)
            continue;
        const pid_t pid = pid_t(std::strtol(entry->d_name + NamePrefix.size(), nullptr, 10));
        if (pid == self || pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = folder.reachedPath(std::string(name));
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(entries);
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

// ---- A start's offer ------------------------------------------------------------------------------------

namespace {

Offer offerOnce(const Folder& folder, const std::string& name, const std::string& message, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const SocketAddress address(folder, name);
    if (!address.valid())
        return Offer::NoProgram;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Offer::NoProgram;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    // A program whose queue of connections is full makes a start wait; none listening, or
    // nothing at the path, makes it go on at once.
    for (;;) {
        if (::connect(fd, address.address(), address.length()) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t length = sizeof error;
            if (!waitFor(fd, POLLOUT, deadline))
                return Offer::NoAnswer;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
                return Offer::NoProgram;
            break;
        }
        if (errno != EAGAIN)
            return Offer::NoProgram;
        if (Clock::now() >= deadline)
            return Offer::NoAnswer;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    const auto sendAll = [&](std::string_view bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += std::size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, deadline))
                continue;
            return false;
        }
        return true;
    };
    if (!sendAll(message))
        return Clock::now() >= deadline ? Offer::NoAnswer : Offer::Closed;

    std::string answer;
    while (answer.size() < HandOver::Accepted.size()) {
        if (!waitFor(fd, POLLIN, deadline))
            return Offer::NoAnswer;
        char bytes[8];
        const ssize_t n = ::recv(fd, bytes, HandOver::Accepted.size() - answer.size(), 0);
        // A program that quits closes the connection at once; one that closes it only after
        // this start's time is up (the start was held up) is asked again.
        if (n == 0)
            return answer.empty() && Clock::now() < deadline ? Offer::Closed : Offer::NoAnswer;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return Offer::Closed;
        }
        answer.append(bytes, std::size_t(n));
    }
    if (answer != HandOver::Accepted)
        return Offer::NoAnswer;
    // The answer came: the files are the running program's once the word is sent. The word is
    // three bytes on a connection with nothing queued, taken at once; a program whose time for
    // this start is up has shut the connection's reading side, so that the send fails and the
    // start asks again rather than leave its files to a program that does not read them.
    const ssize_t n = ::send(fd, HandOver::Confirmed.data(), HandOver::Confirmed.size(), MSG_NOSIGNAL);
    return n == ssize_t(HandOver::Confirmed.size()) ? Offer::Taken : Offer::NoAnswer;
}

} // namespace

Offer offer(const Folder& folder, const std::string& name, const std::string& message, int timeoutMs)
{
    const Offer first = offerOnce(folder, name, message, timeoutMs);
    if (first != Offer::NoAnswer)
        return first;
    // A start that was stopped itself while it waited (Ctrl+Z in a terminal) finds its time over
    // once it runs again, and the program may have answered too late for it, or closed the
    // connection by then, while it runs well: a program that runs answers a second time at once.
    return offerOnce(folder, name, message, RecheckMs);
}

StartLock::StartLock(const Folder& folder, const std::string& name, int timeoutMs)
{
    const std::string path = folder.shownPath(name);
    m_fd = ::open(folder.reachedPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = "the lock file " + path + " cannot be opened: " + systemReason(errno);
        return;
    }
    // A start holds the lock for a moment only; one that does not let it go within the time
    // is stopped or stuck, and waiting longer would only stop this start too.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = "the lock file " + path + " cannot be locked: " + systemReason(errno);
            return;
        }
        if (Clock::now() >= deadline) {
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

} // namespace InstanceSocket
