// An icon dragged out of its canvas and dropped on a file manager's folder, on an X display of
// the test's own (Xvfb, on a free display number): the canvas's program
// (drag_source) shows the 128 pixel icon of a window titled "Logo", and a drop target of X's
// direct-save protocol (direct_save_target) drags it over with the pointer and asks for the
// file in a folder. Where the tests run as root, the canvas's program runs as an unprivileged
// user, for whom a folder's permissions count.
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Long enough for a machine under load and for the sanitized build: each step ends as soon as
// it is done.
constexpr auto StepTime = std::chrono::seconds(60);

// A program started with pipes to its standard input and output.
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
            for (const auto& [name, value] : environment)
                ::setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (const std::string& arg : argv)
                args.push_back(const_cast<char*>(arg.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~Child()
    {
        closeInput();
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return m_pid > 0; }
    const std::string& output() const { return m_output; }

    // Reads output until a whole line starting with prefix has come; that line, or "" when the
    // output ended or the time ran out first.
    std::string lineStartingWith(const std::string& prefix)
    {
        const auto deadline = Clock::now() + StepTime;
        for (;;) {
            std::size_t start = 0;
            for (std::size_t end; (end = m_output.find('\n', start)) != std::string::npos; start = end + 1)
                if (m_output.compare(start, prefix.size(), prefix) == 0)
                    return m_output.substr(start, end - start);
            if (!readSome(deadline))
                return {};
        }
    }

    // Reads the output to its end, then waits for the program to end: its exit status, or -1
    // when it did not end in time (it is killed then).
    int finish()
    {
        const auto deadline = Clock::now() + StepTime;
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

class DragOut : public ::testing::Test {
protected:
    // One X server for all the cases, on a display number of its own: the first from 100 on
    // that no server holds (no lock file, no socket). Servers that choose a number themselves
    // (-displayfd) at the same moment, or while one of them is ending, may come to share one:
    // test programs that run side by side start theirs one after the other.
    static void SetUpTestSuite()
    {
        const int lock = ::open("/tmp/quillary-test-xvfb.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(lock, 0);
        while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct Unlock {
            int fd;
            ~Unlock() { ::close(fd); }
        } unlockAtTheEnd{lock};
        for (int n = 100; n < 1000 && s_display.empty(); ++n) {
            std::error_code ec;
            const std::string number = std::to_string(n);
            if (fs::exists(fs::symlink_status("/tmp/.X" + number + "-lock", ec)) ||
                fs::exists(fs::symlink_status("/tmp/.X11-unix/X" + number, ec)))
                continue;
            startServer(number);
        }
        ASSERT_FALSE(s_display.empty()) << "Xvfb did not start (is the package xvfb installed?)";
    }

    // Starts Xvfb on the display; it writes the number to a pipe once it takes clients, and
    // ends at once when another server holds the number.
    static void startServer(const std::string& number)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        const pid_t server = ::fork();
        if (server == 0) {
            const std::string fd = std::to_string(fds[1]);
            const std::string display = ":" + number;
            ::fcntl(fds[1], F_SETFD, 0);
            ::execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string written;
        const auto deadline = Clock::now() + StepTime;
        char ch = 0;
        while (Clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            if (::read(fds[0], &ch, 1) != 1 || ch == '\n')
                break;
            written += ch;
        }
        ::close(fds[0]);
        if (server > 0 && written == number) {
            s_server = server;
            s_display = ":" + number;
        } else if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
    }

    static void TearDownTestSuite()
    {
        if (s_server > 0) {
            ::kill(s_server, SIGTERM);
            ::waitpid(s_server, nullptr, 0);
        }
        s_server = -1;
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_display.empty());
        for (const fs::path& folder : {home.path / "tmp", home.path / "runtime", home.path / "Icons"})
            fs::create_directory(folder);
        for (const fs::path& path : {home.path, home.path / "tmp", home.path / "runtime", home.path / "Icons"})
            ASSERT_TRUE(Unprivileged::giveToUser(path.string()));
        fs::permissions(home.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::permissions(home.path / "runtime", fs::perms::owner_all);
    }

    // Drags the 128 pixel icon of "Logo" onto the target, which asks for it in folder; returns
    // the target's report. *failure gets what the canvas's program said of a failed file.
    std::string dragTo(const fs::path& folder, std::string* failure)
    {
        // The X keyboard library hands strndup a name that ends where its length says, not at a
        // zero byte, which the sanitizers' strict string checks take for a read past its end.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        Child source({DRAG_SOURCE, "--unprivileged", "Logo", "128"},
                     {{"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":strict_string_checks=0"},
                      {"DISPLAY", s_display},
                      {"QT_QPA_PLATFORM", "xcb"},
                      {"TMPDIR", (home.path / "tmp").string()},
                      {"XDG_RUNTIME_DIR", (home.path / "runtime").string()},
                      {"HOME", home.path.string()}});
        if (!source.started())
            return "(drag_source did not start)";
        const std::string ready = source.lineStartingWith("ready ");
        if (ready.empty())
            return "(drag_source never got ready: " + source.output() + ")";
        int x = 0, y = 0;
        std::sscanf(ready.c_str(), "ready %d %d", &x, &y);

        Child target({DIRECT_SAVE_TARGET, std::to_string(x), std::to_string(y), folder.string()},
                     {{"DISPLAY", s_display}});
        const int status = target.finish();
        // The canvas's program reports a failure once the target has its answer.
        if (target.output().find("answer: E") != std::string::npos)
            *failure = source.lineStartingWith("failed: ");
        // It quits as the program does, and takes its drag copies with it.
        source.closeInput();
        EXPECT_EQ(source.finish(), 0) << source.output();
        EXPECT_TRUE(fs::is_empty(home.path / "tmp")) << "drag copies left behind";
        if (status != 0)
            return target.output() + "(exit status " + std::to_string(status) + ")";
        return target.output();
    }

    TempDir home;
    static inline pid_t s_server = -1;
    static inline std::string s_display;
};

TEST_F(DragOut, ADirectSaveDropWritesTheIconUnderTheFirstFreeNameInTheFolder)
{
    const fs::path icons = home.path / "Icons";
    std::ofstream(icons / "Logo-128.png") << "mine";
    std::ofstream(icons / "Logo-128-1.png") << "mine too";
    std::string failure;
    EXPECT_EQ(dragTo(icons, &failure), "offered: yes\nname: Logo-128.png\nanswer: S\n");
    EXPECT_EQ(namesIn(icons), (std::vector<std::string>{"Logo-128-1.png", "Logo-128-2.png", "Logo-128.png"}));
    EXPECT_EQ(slurp(icons / "Logo-128.png"), "mine");
    EXPECT_EQ(slurp(icons / "Logo-128-1.png"), "mine too");
    // A PNG file of the 128 pixel picture.
    const std::string png = slurp(icons / "Logo-128-2.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x80\0\0\0\x80", 8)); // 128 x 128
}

TEST_F(DragOut, AFolderThatCannotBeWrittenIsAnErrorAndGetsNothing)
{
    const fs::path locked = home.path / "Icons";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    std::string failure;
    EXPECT_EQ(dragTo(locked, &failure), "offered: yes\nname: Logo-128.png\nanswer: E\n");
    EXPECT_EQ(failure, "failed: \u201CLogo-128.png\u201D could not be saved: you do not have permission to write in "
                       "the folder \u201CIcons\u201D.");
    EXPECT_TRUE(fs::is_empty(locked));
}

} // namespace
