#pragma once
// A named pipe that nothing writes to, watched. Opening it for reading blocks until a writer
// comes; the watcher comes as that writer, notes that a reader was blocked and lets it go with
// an empty read, so that code that opens the pipe fails its test instead of hanging it.
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

class WatchedPipe {
public:
    explicit WatchedPipe(std::string path) : m_path(std::move(path))
    {
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
        if (m_made)
            m_watcher = std::thread([this] { watch(); });
    }
    ~WatchedPipe()
    {
        m_stop = true;
        if (m_watcher.joinable())
            m_watcher.join();
        if (m_made)
            ::unlink(m_path.c_str());
    }
    WatchedPipe(const WatchedPipe&) = delete;
    WatchedPipe& operator=(const WatchedPipe&) = delete;

    bool made() const { return m_made; }
    const std::string& path() const { return m_path; }
    // True once anything opened the pipe for reading and waited for a writer.
    bool blockedAReader() const { return m_blocked; }

private:
    void watch()
    {
        while (!m_stop) {
            // Opening for writing without blocking succeeds only while a reader has it open.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_blocked = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::string m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_blocked{false};
    std::thread m_watcher;
};
