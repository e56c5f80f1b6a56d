#pragma once
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The running program's side of the hand-over: a thread of its own that accepts the
// connections of later starts, checks who is at the other end, reads their messages
// (HandOverMessage), answers and waits for the start's confirmation. Nothing that keeps the
// program's window thread busy (a large picture, an export, a modal dialog) holds it up, so a
// busy program keeps its role; the files it takes are handed on for the window thread to open.
class InstanceServer {
public:
    // The end of a connection whose time is up (or that is open when the server stops): first
    // its reading side is shut, so that a start's word sent from then on fails for the start,
    // then what came before is read once more. A word that was sent is never left unread.
    enum class Moment {
        TimeUp,   // the time is up; nothing has been done yet
        LastRead, // the reading side is shut and what came before it has been read
    };

    struct Callbacks {
        // Whether the program takes files now (false while it quits: the later start then runs
        // as a program of its own). Called on the server's thread.
        std::function<bool()> takesFiles;
        // The files of one message (absolute paths in the order the start named them; none: a
        // new window), once the start has confirmed that it leaves them to this program.
        // Called on the server's thread.
        std::function<void(std::vector<std::string> files)> take;
        // A sentence about a connection that was refused or given up; called on the server's
        // thread.
        std::function<void(const std::string& text)> log;
        // A message that was answered Accepted has ended without the start's confirmation (the
        // start gave up waiting, or its time ran out): takesFiles said yes to files that will not
        // come. Called on the server's thread.
        std::function<void()> released;
        // For tests: called on the server's thread at each moment of a connection's end (its
        // time is up, or the server stops), before the connection is closed.
        std::function<void(Moment moment)> ending;
    };

    // Serves the listening socket listeningFd, which it owns from now on, until it is
    // destroyed. A connection that has not sent its whole message, or not confirmed, within
    // readTimeoutMs of its coming is closed; so is every connection when the server stops, in
    // the same way (see Moment).
    InstanceServer(int listeningFd, Callbacks callbacks, int readTimeoutMs);
    // Stops the thread and closes the socket and every connection.
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

private:
    void run();

    int m_listening;
    int m_wake[2] = {-1, -1};
    Callbacks m_callbacks;
    int m_readTimeoutMs;
    std::thread m_thread;
};
