#pragma once
// What the tests that need a real X display share: an X server of the test's own (Xvfb) and
// programs started with pipes to their standard input and output, whose output a test reads
// line by line.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace TestDisplay {

using Clock = std::chrono::steady_clock;

// Long enough for a machine under load and for the sanitized build: each step ends as soon as
// it is done.
inline constexpr auto StepTime = std::chrono::seconds(60);

// A program started with pipes to its standard input and output; its standard error is the
// test's. It is killed when the object goes, unless it has ended.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            // A group of its own, so that what it starts (a bus of its own) ends with it.
            ::setpgid(0, 0);
            for (const auto& [name, value] : environment) {
                if (value.empty())
                    ::unsetenv(name.c_str());
                else
                    ::setenv(name.c_str(), value.c_str(), 1);
            }
            std::vector<char*> args;
            for (const std::string& arg : argv)
                args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        // The group is there before anything is sent to it (the child may not have run yet).
        if (m_pid > 0)
            ::setpgid(m_pid, m_pid);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~Child()
    {
        closeInput();
        if (m_pid > 0) {
            ::kill(-m_pid, SIGKILL);
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    const std::string& output() const { return m_output; }

    // Reads output until a whole line starting with prefix has come after the first `from`
    // bytes of the output; that line, or "" when the output ended or the time ran out first.
    std::string lineStartingWith(const std::string& prefix, std::size_t from = 0, Clock::duration time = StepTime)
    {
        const auto deadline = Clock::now() + time;
        for (;;) {
            std::size_t start = from;
            for (std::size_t end; (end = m_output.find('\n', start)) != std::string::npos; start = end + 1)
                if (m_output.compare(start, prefix.size(), prefix) == 0)
                    return m_output.substr(start, end - start);
            if (!readSome(deadline))
                return {};
        }
    }

    // Writes a line to the program's standard input.
    void say(const std::string& line)
    {
        const std::string text = line + "\n";
        if (m_in >= 0 && ::write(m_in, text.data(), text.size()) != ssize_t(text.size()))
            closeInput();
    }

    // Reads the output to its end, then waits for the program to end: its exit status, or -1
    // when it did not end in time.
    int finish(Clock::duration time = StepTime)
    {
        const auto deadline = Clock::now() + time;
        while (readSome(deadline)) {
        }
        while (Clock::now() < deadline) {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10000);
        }
        return -1;
    }

    // Asks the program to end (SIGTERM to its group) and waits for it: its exit status. What of
    // its group has not ended after grace is killed (SIGKILL): the status says so then.
    int terminate(Clock::duration grace = StepTime)
    {
        if (m_pid <= 0)
            return -1;
        ::kill(-m_pid, SIGTERM);
        closeInput();
        const pid_t pid = m_pid;
        int status = finish(grace);
        if (status == -1) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            int raw = 0;
            if (::waitpid(pid, &raw, 0) == pid)
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            m_pid = -1;
        }
        return status;
    }

    void closeInput()
    {
        if (m_in >= 0)
            ::close(m_in);
        m_in = -1;
    }

private:
    // False at the end of the output or of the time.
    bool readSome(Clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{m_out, POLLIN, 0};
        if (m_out < 0 || left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    std::string m_output;
};

// The sanitizers' options for a Qt program on the display: the X keyboard library hands strndup
// a name that ends where its length says, not at a zero byte, which the sanitizers' strict
// string checks take for a read past its end.
inline std::string qtProgramSanitizerOptions()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string(options ? options : "") + ":strict_string_checks=0";
}

// An X server of the test's own (Xvfb), 1600 x 1024 pixels, on the first display number from
// 100 on that no server of any user holds. The number is taken as X servers take theirs: by the
// lock file /tmp/.X<n>-lock that the servers of every user share, made whole under another name
// and linked into place, so that of two takers only one gets it; a number with a lock file or a
// socket is passed over. Xvfb then runs on it and writes the number (-displayfd) once it takes
// clients; a number whose socket turns out to be held is left for the next. (Xvfb told
// -displayfd takes no lock of its own, and left to choose a number itself it takes one whose
// socket it cannot see, a server's of another network namespace, and replaces its socket file.)
class Server {
public:
    Server()
    {
        for (int n = 100; n < 1000 && m_display.empty(); ++n) {
            std::error_code ec;
            if (std::filesystem::exists(std::filesystem::symlink_status(lockFile(n), ec)) ||
                std::filesystem::exists(std::filesystem::symlink_status(socketFile(n), ec)))
                continue;
            start(n);
        }
    }
    ~Server()
    {
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
            releaseLock(m_number, m_server);
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // ":<number>"; empty when no server could be started.
    const std::string& display() const { return m_display; }

private:
    static std::string lockFile(int n) { return "/tmp/.X" + std::to_string(n) + "-lock"; }
    static std::string socketFile(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }
    // What a lock file holds: the server's process id, as X servers write it.
    static std::string lockText(pid_t server)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(server));
        return text;
    }

    // Makes the lock file of display n name server; false when another has it.
    static bool takeLock(int n, pid_t server)
    {
        char temporary[] = "/tmp/.quillary-test-lock-XXXXXX";
        const int fd = ::mkstemp(temporary);
        if (fd < 0)
            return false;
        const std::string text = lockText(server);
        const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fchmod(fd, 0444) == 0;
        ::close(fd);
        const bool taken = written && ::link(temporary, lockFile(n).c_str()) == 0;
        ::unlink(temporary);
        return taken;
    }

    // Removes the lock file of display n when it still names server.
    static void releaseLock(int n, pid_t server)
    {
        const int fd = ::open(lockFile(n).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return;
        char text[16] = {};
        const ssize_t got = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (got > 0 && std::string(text, std::size_t(got)) == lockText(server))
            ::unlink(lockFile(n).c_str());
    }

    // Starts Xvfb on display n once its lock is taken; it writes the number to a pipe once it
    // takes clients, and ends at once when another server holds the number's socket.
    void start(int n)
    {
        const std::string number = std::to_string(n);
        int fds[2], go[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        if (::pipe2(go, O_CLOEXEC) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return;
        }
        const pid_t server = ::fork();
        if (server == 0) {
            // Runs only once the lock names it.
            char ready = 0;
            if (::read(go[0], &ready, 1) != 1)
                ::_exit(0);
            const std::string fd = std::to_string(fds[1]);
            const std::string display = ":" + number;
            ::fcntl(fds[1], F_SETFD, 0);
            ::execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1600x1024x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        ::close(go[0]);
        const bool locked = server > 0 && takeLock(n, server);
        if (locked)
            (void)!::write(go[1], "1", 1);
        ::close(go[1]);
        std::string written;
        const auto deadline = Clock::now() + StepTime;
        char ch = 0;
        while (locked && Clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            if (::read(fds[0], &ch, 1) != 1 || ch == '\n')
                break;
            written += ch;
        }
        ::close(fds[0]);
        if (locked && written == number) {
            m_server = server;
            m_number = n;
            m_display = ":" + number;
            return;
        }
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
        if (locked)
            releaseLock(n, server);
    }

    pid_t m_server = -1;
    int m_number = 0;
    std::string m_display;
};

} // namespace TestDisplay
