#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

// Where the one running program of a user and display listens for the files of later starts,
// and what keeps other users out: the socket lives in a folder that only its user may enter,
// and the program asks each connection whose process is at the other end. None of this needs
// Qt: a later start offers its files before it makes the widget application.
namespace InstanceSocket {

// ---- The display ---------------------------------------------------------------------------

// What decides the display a start of the program runs on.
struct DisplayEnvironment {
    std::string platform;       // Qt's platform as asked for: QT_QPA_PLATFORM or -platform
    std::string xDisplay;       // DISPLAY, or the -display argument
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string sessionType;    // XDG_SESSION_TYPE
    std::string desktop;        // XDG_CURRENT_DESKTOP and XDG_SESSION_DESKTOP, joined by ":"
    std::string runtimeFolder;  // XDG_RUNTIME_DIR
};

// The environment of this process; the arguments Qt takes for the platform and the X display
// ("-platform xcb", "--display=:1" and their other spellings) among args override it. args
// are the program's arguments without its name.
DisplayEnvironment displayEnvironment(int argc, const char* const* args);

// The platform Qt runs on for that environment: the first one asked for (without its options),
// otherwise Wayland in a Wayland session that is not GNOME's, otherwise X ("xcb").
std::string platformOf(const DisplayEnvironment& environment);

// The one spelling of an X display that names its server: no screen number, no "unix" host
// and no protocol, the number without leading zeros. ":0", ":0.0", "unix:0" and "unix:0.0" are
// all ":0"; "localhost:10.0" is "localhost:10" (a server reached over the network).
std::string canonicalXDisplay(std::string_view display);

// The socket's file name for a platform (Qt's platform name, such as "xcb", "wayland",
// "offscreen") and its display (empty for a platform without one): "<program>-xcb-:0". An X
// display is taken in its canonical spelling; any character other than a letter, a digit or
// one of ".:_-" becomes "_", and a display too long for a file name is named by a hash of it.
std::string socketName(std::string_view platform, std::string_view display);
// The socket's file name for the display of that environment; a Wayland display given as a
// path in the runtime folder is taken by its name there, as a relative one is.
std::string socketName(const DisplayEnvironment& environment);

// A short name for a text that stays the same from run to run: the 16 hexadecimal digits of
// its 64-bit FNV-1a hash.
std::string hashName(std::string_view text);

// ---- The folder ----------------------------------------------------------------------------

// The folder of the sockets, and of the marks of the documents each program holds open: the
// user's, and no other user's, for every display. "<program>" in runtimeFolder
// ($XDG_RUNTIME_DIR) when that is an absolute path, otherwise in the user's cache folder
// (cacheHome, $XDG_CACHE_HOME, when that is an absolute path, otherwise "<home>/.cache").
// Empty when none of them is an absolute path.
std::string socketFolder(const char* runtimeFolder, const char* cacheHome, const char* home);
// The same for this process: its environment, and the user database for a missing $HOME.
std::string socketFolder();

// A folder as the program names it (in messages) and as it reaches it (in system calls): the
// same path, or, for a folder that has been checked, a path through the descriptor the check
// opened ("/proc/self/fd/7"), which reaches that folder whatever has been renamed since.
struct Folder {
    Folder() = default;
    // A folder reached by its path.
    Folder(std::string path) : shown(path), reached(std::move(path)) {}
    Folder(const char* path) : Folder(std::string(path)) {}
    Folder(std::string shownPath, std::string reachedPath)
        : shown(std::move(shownPath))
        , reached(std::move(reachedPath))
    {
    }

    bool empty() const { return reached.empty(); }
    // A file of the folder, named as shown and as reached.
    std::string shownPath(const std::string& name) const;
    std::string reachedPath(const std::string& name) const;

    std::string shown;
    std::string reached;
};

// The folder of the sockets, checked once and used through its descriptor from then on, so
// that nobody can send the program's sockets and marks elsewhere by putting another folder in
// its place (possible in a parent folder that others may write in).
class PrivateFolder {
public:
    // Makes path with mode 0700 when it is missing (and any missing folder above it, 0700 too),
    // opens it, and checks the folder opened: a folder, not a symbolic link, owned by uid and
    // closed to group and others.
    PrivateFolder(const std::string& path, uid_t uid);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // A sentence that names the folder and says what is wrong; empty when the folder may hold
    // the socket.
    const std::string& error() const { return m_error; }
    // The folder, named by its path and reached through the descriptor; empty when error() is
    // not.
    const Folder& folder() const { return m_folder; }

private:
    int m_fd = -1;
    std::string m_error;
    Folder m_folder;
};

// The file name of this process's own socket in the folder ("<program>-<process id>"): the
// program can be reached there for as long as it runs, even after another has taken over the
// display's socket.
std::string ownSocketName();

// ---- Addresses -----------------------------------------------------------------------------

// The address of a socket file in a folder. A socket's address holds at most 107 bytes of
// path; a longer path is reached through a descriptor of the folder that the object keeps open
// ("/proc/self/fd/7/<program>-xcb-:0"), so that a long folder works as a short one does.
class SocketAddress {
public:
    SocketAddress(const Folder& folder, const std::string& name);
    ~SocketAddress();
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    // False when the path is too long and the folder cannot be opened; error() says why.
    bool valid() const { return m_valid; }
    const std::string& error() const { return m_error; }
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t length() const { return sizeof m_address; }

private:
    sockaddr_un m_address{};
    int m_folder = -1;
    bool m_valid = false;
    std::string m_error;
};

// ---- The running program's socket ----------------------------------------------------------

// A socket that listens for the connections of later starts.
struct ListeningSocket {
    int fd = -1;      // the listening socket; -1 when none could be made
    dev_t device = 0; // which file is this socket's
    ino_t inode = 0;
    std::string error; // why there is none: a sentence that names the folder or the socket
};

// Listens at folder/name, the display's socket. The socket is made under ownName, closed to
// everybody but its user (0600), then given the display's name in one step (a link under a
// name of its own, moved into place), which replaces a socket that a killed program left
// there. The caller closes fd. Call it with the StartLock held.
ListeningSocket listenAt(const Folder& folder, const std::string& name, const std::string& ownName);

// Removes the program's own name of the socket, and the display's name when that is still
// this socket: a start that found this program not answering may have put its own there since.
// Call it with the StartLock held.
void removeIfOurs(const Folder& folder, const std::string& name, const std::string& ownName,
                  const ListeningSocket& socket);

// Removes the own names that programs which no longer run left in folder (killed ones).
void removeLeftOwnNames(const Folder& folder);

// The user id of the process at the other end of a connected local socket; none when the
// system cannot tell.
std::optional<uid_t> peerUserId(int socketDescriptor);

// ---- A start's offer -----------------------------------------------------------------------

enum class Offer {
    Taken,     // the running program answered in time and was told that the files are its
    NoProgram, // nobody listens at the socket (none there, or one a killed program left)
    NoAnswer,  // the program did not answer within the time (stopped, or gone mid-way)
    Closed,    // the program closed the connection without an answer: it is quitting
};

// Offers one message (HandOverMessage) to the program listening at folder/name and waits at
// most timeoutMs for its answer; on Accepted, confirms, and the files are the program's. Without
// an answer in time it asks once more and waits half a second: a program that runs answers at
// once, so only a program that does not run (stopped) is found not answering.
Offer offer(const Folder& folder, const std::string& name, const std::string& message, int timeoutMs);

// Held while a start offers its files to a running program or takes the socket over, so that
// of two starts at the same moment one becomes the running program and the other hands its
// files to it. The lock is a file next to the socket; the system lets it go when its holder
// ends, however it ends.
class StartLock {
public:
    // Waits at most timeoutMs for the lock on the file name in folder, which is made (0600)
    // when it is missing.
    StartLock(const Folder& folder, const std::string& name, int timeoutMs);
    ~StartLock();
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

    bool locked() const { return m_locked; }
    // Why the lock is not held; empty when it is.
    const std::string& error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_locked = false;
    std::string m_error;
};

} // namespace InstanceSocket
