#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Where the one running program of a user and display listens for the files of later starts,
// and what keeps other users out: the socket lives in a folder that only its user may enter,
// and the program asks each connection whose process is at the other end.
namespace instancesocket {

// The folder of the program's socket: runtimeFolder ($XDG_RUNTIME_DIR) when it is an absolute
// path, otherwise (unset, empty or relative) the user's own folder "/tmp/quillary-<uid>".
std::string socketFolder(const char* runtimeFolder, uid_t uid);

// Makes folder with mode 0700 when it is missing (its parent must exist), then checks that it
// is a folder, not a symbolic link, owned by uid and closed to group and others. Returns a
// sentence that names the folder and says what is wrong; empty when the folder may hold the
// socket.
std::string preparePrivateFolder(const std::string& folder, uid_t uid);

// The socket's file name for a platform (Qt's platform name, such as "xcb", "wayland",
// "offscreen") and its display ($DISPLAY, $WAYLAND_DISPLAY; empty for a platform without one):
// "quillary-xcb-:0". An X display's screen number is left out (":0.1" is the display ":0"),
// and any character other than a letter, a digit or one of ".:_-" becomes "_".
std::string socketName(std::string_view platform, std::string_view display);

// A socket that listens at a path for the connections of later starts.
struct ListeningSocket {
    int fd = -1;          // the listening socket; -1 when none could be made
    dev_t device = 0;     // which file at the path is this socket's
    ino_t inode = 0;
    std::string error;    // why there is none: a sentence that names the path
};

// Listens at path: the socket is made at a name of its own next to it, closed to everybody
// but its user (0600), and then moved to path, which replaces in one step a socket that a
// killed program left there. The caller closes fd. Call it with the StartLock held.
ListeningSocket listenAt(const std::string& path);

// Removes the socket file at path when it is still the one that listenAt made: a start that
// found this program not answering may have put its own there since. Call it with the
// StartLock held.
void removeIfOurs(const std::string& path, const ListeningSocket& socket);

// The user id of the process at the other end of a connected local socket; none when the
// system cannot tell.
std::optional<uid_t> peerUserId(int socketDescriptor);

// Held while a start offers its files to a running program or takes the socket over, so that
// of two starts at the same moment one becomes the running program and the other hands its
// files to it. The lock is a file next to the socket; the system lets it go when its holder
// ends, however it ends.
class StartLock {
public:
    // Waits at most timeoutMs for the lock on the file at path, which is made (0600) when it
    // is missing.
    StartLock(const std::string& path, int timeoutMs);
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

} // namespace instancesocket
