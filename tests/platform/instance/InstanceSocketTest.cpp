#include "platform/instance/InstanceSocket.h"
#include "platform/instance/DocumentLock.h"
#include "platform/instance/HandOverMessage.h"
#include "platform/instance/InstanceServer.h"
#include "support/StoppedProcess.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// Every spelling of one X display meets one program; displays and platforms that differ do not.
TEST(InstanceSocket, TheSocketIsNamedByPlatformAndTheCanonicalDisplay)
{
    const struct {
        const char* platform;
        const char* display;
        const char* name;
    } cases[] = {
        {"xcb", ":0", "quillary-xcb-:0"},
        {"xcb", ":0.0", "quillary-xcb-:0"},
        {"xcb", ":0.1", "quillary-xcb-:0"},
        {"xcb", "unix:0", "quillary-xcb-:0"},
        {"xcb", "unix:0.0", "quillary-xcb-:0"},
        {"xcb", "unix/:0", "quillary-xcb-:0"},
        {"xcb", ":00", "quillary-xcb-:0"},
        {"xcb", ":26", "quillary-xcb-:26"},
        {"xcb", "unix:26.0", "quillary-xcb-:26"},
        {"xcb", ":260", "quillary-xcb-:260"},
        {"xcb", "localhost:10.0", "quillary-xcb-localhost:10"},
        {"xcb", "tcp/localhost:10", "quillary-xcb-localhost:10"},
        {"xcb", "Host.Example:1", "quillary-xcb-host.example:1"},
        {"xcb", "a b/c", "quillary-xcb-a_b_c"},
        {"xcb", ":0.x", "quillary-xcb-:0.x"},
        {"wayland", "wayland-0", "quillary-wayland-wayland-0"},
        {"wayland", "/run/user/1000/wayland-1", "quillary-wayland-_run_user_1000_wayland-1"},
        {"offscreen", "", "quillary-offscreen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstanceSocket::socketName(c.platform, c.display), c.name) << c.display;

    // A display too long for a file name is named by its hash.
    const std::string longer = InstanceSocket::socketName("wayland", std::string(200, 'w'));
    EXPECT_EQ(longer, "quillary-wayland-" + InstanceSocket::hashName(std::string(200, 'w')));
    EXPECT_NE(longer, InstanceSocket::socketName("wayland", std::string(201, 'w')));
}

// The platform and display a start names its socket by: the one Qt is asked for, or the one it
// picks for the session, and the arguments Qt takes for them.
TEST(InstanceSocket, TheEnvironmentAndQtsArgumentsNameTheDisplay)
{
    using Environment = InstanceSocket::DisplayEnvironment;
    const auto with = [](std::string platform, std::string x, std::string wayland, std::string session,
                         std::string desktop) {
        Environment e;
        e.platform = std::move(platform);
        e.xDisplay = std::move(x);
        e.waylandDisplay = std::move(wayland);
        e.sessionType = std::move(session);
        e.desktop = std::move(desktop);
        e.runtimeFolder = "/run/user/1000/";
        return e;
    };
    const struct {
        Environment environment;
        const char* name;
    } cases[] = {
        {with("", ":1", "", "x11", ""), "quillary-xcb-:1"},
        {with("", "unix:1.0", "", "", ""), "quillary-xcb-:1"},
        {with("xcb:nograb", ":1", "wayland-0", "wayland", "KDE"), "quillary-xcb-:1"},
        {with("", ":1", "wayland-0", "wayland", "KDE:"), "quillary-wayland-wayland-0"},
        {with("", ":1", "/run/user/1000/wayland-0", "", ""), "quillary-wayland-wayland-0"},
        {with("", ":1", "", "wayland", ""), "quillary-wayland-wayland-0"},
        {with("", ":1", "wayland-0", "wayland", "ubuntu:GNOME"), "quillary-xcb-:1"},
        {with("wayland;xcb", ":1", "wayland-1", "", ""), "quillary-wayland-wayland-1"},
        {with("offscreen", ":1", "wayland-1", "", ""), "quillary-offscreen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstanceSocket::socketName(c.environment), c.name)
            << c.environment.platform << " " << c.environment.xDisplay << " " << c.environment.waylandDisplay;

    const char* const previousPlatform = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = previousPlatform ? previousPlatform : "";
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* args[] = {"doc.qlr", "-platform", "xcb", "--display", "unix:7.0", "-display"};
    const Environment e = InstanceSocket::displayEnvironment(6, args);
    EXPECT_EQ(e.platform, "xcb");
    EXPECT_EQ(e.xDisplay, "unix:7.0");
    EXPECT_EQ(InstanceSocket::socketName(e), "quillary-xcb-:7");
    EXPECT_EQ(InstanceSocket::socketName(InstanceSocket::displayEnvironment(1, args)), "quillary-offscreen");
    if (previousPlatform)
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    else
        ::unsetenv("QT_QPA_PLATFORM");
}

// The user's own folder: the runtime folder, else the cache folder, else the home's cache, each
// only when given as an absolute path; never a name in a folder that others may write in.
TEST(InstanceSocket, TheFolderIsTheUsersOwn)
{
    const struct {
        const char* runtime;
        const char* cache;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/run/user/1000", "/home/ann/.cache", "/home/ann", "/run/user/1000/quillary"},
        {"/run/user/1000/", nullptr, nullptr, "/run/user/1000/quillary"},
        {nullptr, "/home/ann/cache", "/home/ann", "/home/ann/cache/quillary"},
        {"", "", "/home/ann", "/home/ann/.cache/quillary"},
        {"run/user/1000", "cache", "/home/ann/", "/home/ann/.cache/quillary"},
        {nullptr, nullptr, "home/ann", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstanceSocket::socketFolder(c.runtime, c.cache, c.home), c.folder)
            << (c.runtime ? c.runtime : "-") << " " << (c.cache ? c.cache : "-");
}

TEST(InstanceSocket, OnlyAFolderOfTheUsersOwnClosedToOthersMayHoldTheSocket)
{
    TempDir dir;
    const uid_t me = ::geteuid();
    // Missing folders above it are made too, closed to others.
    const fs::path made = dir.path / "cache" / "quillary";
    EXPECT_EQ(InstanceSocket::PrivateFolder(made.string(), me).error(), "");
    for (const fs::path& folder : {made, made.parent_path()}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_EQ(InstanceSocket::PrivateFolder(made.string(), me).error(), ""); // there already

    fs::create_directory(dir.path / "open");
    fs::permissions(dir.path / "open", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    fs::create_symlink(made, dir.path / "link");
    {
        std::FILE* f = std::fopen((dir.path / "file").c_str(), "w");
        std::fclose(f);
    }
    const struct {
        fs::path folder;
        uid_t uid;
        std::string error;
    } refused[] = {
        {dir.path / "open", me, "the folder " + (dir.path / "open").string() + " is open to other users"},
        {dir.path / "link", me, (dir.path / "link").string() + " is not a folder"},
        {dir.path / "file", me, (dir.path / "file").string() + " is not a folder"},
        {made, me + 1, "the folder " + made.string() + " belongs to another user"},
        {dir.path / "file" / "quillary", me,
         "the folder " + (dir.path / "file" / "quillary").string() + " cannot be made: not a directory"},
    };
    for (const auto& c : refused) {
        const InstanceSocket::PrivateFolder folder(c.folder.string(), c.uid);
        EXPECT_EQ(folder.error(), c.error);
        EXPECT_TRUE(folder.folder().empty());
    }
}

// The folder is checked once and then reached through the descriptor of the check: another
// user who renames it aside and puts a folder of their own in its place (possible where the
// folder above is open to everyone, a system set up wrongly) gets none of the program's
// sockets and locks, which go on into the folder that was checked. Messages name the folder by
// its path. The other user is "nobody" when the tests run as root, else the user.
TEST(InstanceSocket, AFolderPutInPlaceOfTheCheckedOneGetsNothing)
{
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path.c_str(), 0711), 0);
    const fs::path parent = dir.path / "runtime";
    ASSERT_EQ(::mkdir(parent.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(parent.c_str(), 0777), 0); // writable by all, and not sticky
    const fs::path path = parent / "quillary";
    const InstanceSocket::PrivateFolder checked(path.string(), ::geteuid());
    ASSERT_EQ(checked.error(), "");
    EXPECT_EQ(checked.folder().shown, path.string());

    const std::string swapped = Unprivileged::inChildProcess([&] {
        if (::rename(path.c_str(), (parent / "aside").c_str()) != 0 || ::mkdir(path.c_str(), 0777) != 0 ||
            ::chmod(path.c_str(), 0777) != 0)
            return std::string(std::strerror(errno));
        return std::string("swapped");
    });
    ASSERT_EQ(swapped, "swapped");

    const InstanceSocket::Folder& folder = checked.folder();
    const InstanceSocket::ListeningSocket listening = InstanceSocket::listenAt(folder, "s", "own");
    ASSERT_GE(listening.fd, 0) << listening.error;
    {
        const InstanceSocket::StartLock lock(folder, "s.lock", 0);
        EXPECT_TRUE(lock.locked()) << lock.error();
        const DocumentLock document(folder, (dir.path / "doc.qlr").string(), "own");
        EXPECT_EQ(document.state(), DocumentLock::State::Held) << document.error();
        EXPECT_EQ(
            namesIn(parent / "aside"),
            (std::vector<std::string>{DocumentLock::fileName((dir.path / "doc.qlr").string()), "own", "s", "s.lock"}));
        EXPECT_EQ(InstanceSocket::offer(folder, "s", "\n", 100), InstanceSocket::Offer::NoAnswer);
    }
    EXPECT_EQ(namesIn(path), std::vector<std::string>{});
    const InstanceSocket::ListeningSocket failing = InstanceSocket::listenAt(folder, std::string(300, 's'), "own");
    EXPECT_EQ(failing.error,
              "the socket " + path.string() + "/" + std::string(300, 's') + " cannot be made: file name too long");
    ::close(listening.fd);
}

TEST(InstanceSocket, OneStartAtATimeHoldsTheLock)
{
    TempDir dir;
    const std::string folder = dir.path.string();
    const std::string name = "quillary-offscreen.lock";
    {
        const InstanceSocket::StartLock first(folder, name, 0);
        ASSERT_TRUE(first.locked()) << first.error();
        const InstanceSocket::StartLock second(folder, name, 50);
        EXPECT_FALSE(second.locked());
        EXPECT_EQ(second.error(), "another start held the lock file " + folder + "/" + name + " for too long");
    }
    const InstanceSocket::StartLock after(folder, name, 0);
    EXPECT_TRUE(after.locked()) << after.error();
}

namespace {

// Connects to the socket name in folder; true when a listener took the connection.
bool connectsTo(const std::string& folder, const std::string& name)
{
    const InstanceSocket::SocketAddress address(folder, name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool connected = address.valid() && ::connect(fd, address.address(), address.length()) == 0;
    ::close(fd);
    return connected;
}

// What a server hands on, for a test to wait for.
struct Taken {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<std::string>> files;
    std::vector<std::string> logged;
    int released = 0; // answers that no confirmation followed

    InstanceServer::Callbacks callbacks(std::function<bool()> takesFiles = {})
    {
        return {std::move(takesFiles),
                [this](std::vector<std::string> f) {
                    const std::lock_guard lock(mutex);
                    files.push_back(std::move(f));
                    changed.notify_all();
                },
                [this](const std::string& text) {
                    const std::lock_guard lock(mutex);
                    logged.push_back(text);
                    changed.notify_all();
                },
                [this] {
                    const std::lock_guard lock(mutex);
                    ++released;
                    changed.notify_all();
                },
                {}};
    }
    // Waits until done() holds (under the lock) or 5 s have passed.
    bool waitUntil(const std::function<bool()>& done)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), done);
    }
};

} // namespace

// The socket takes the place of one that a killed program left, in one step and closed to
// others. It keeps the program's own name beside the display's; when the program ends, it
// removes the display's name only if no later start has put its own there (one that found the
// program not answering), and its own name in any case.
TEST(InstanceSocket, TheSocketReplacesAStaleOneAndIsRemovedOnlyWhileItIsOurs)
{
    TempDir dir;
    const std::string folder = dir.path.string();
    const std::string name = "quillary-offscreen";
    {
        const InstanceSocket::ListeningSocket killed = InstanceSocket::listenAt(folder, name, "quillary-1");
        ASSERT_GE(killed.fd, 0) << killed.error;
        ::close(killed.fd); // the files stay, and nobody listens
    }
    EXPECT_FALSE(connectsTo(folder, name));

    const InstanceSocket::ListeningSocket first = InstanceSocket::listenAt(folder, name, "quillary-2");
    ASSERT_GE(first.fd, 0) << first.error;
    for (const char* file : {"quillary-offscreen", "quillary-2"}) {
        struct stat info {};
        ASSERT_EQ(::lstat((dir.path / file).c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_ino, first.inode);
    }
    EXPECT_TRUE(connectsTo(folder, name));

    const InstanceSocket::ListeningSocket second = InstanceSocket::listenAt(folder, name, "quillary-3");
    ASSERT_GE(second.fd, 0) << second.error;
    InstanceSocket::removeIfOurs(folder, name, "quillary-2", first);
    EXPECT_TRUE(connectsTo(folder, name)); // the second's, still there
    EXPECT_FALSE(fs::exists(dir.path / "quillary-2"));
    InstanceSocket::removeIfOurs(folder, name, "quillary-3", second);
    EXPECT_FALSE(fs::exists(dir.path / name));
    // Only the own name of the killed program is left, and it goes once no process has its id.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"quillary-1"});
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    fs::rename(dir.path / "quillary-1", dir.path / ("quillary-" + std::to_string(ended)));
    InstanceSocket::removeLeftOwnNames(folder);
    EXPECT_EQ(fs::directory_iterator(dir.path), fs::directory_iterator());
    ::close(first.fd);
    ::close(second.fd);
}

// A socket's address holds 107 bytes of path. A folder that long or longer works as a short one
// does, also where the folder and the socket's name fit but a name made from them with more
// characters would not.
TEST(InstanceSocket, ALongFolderWorksAsAShortOneDoes)
{
    TempDir dir;
    const std::string name = "quillary-offscreen";
    for (const std::size_t length : {std::size_t(0), 86 - name.size(), 100 - name.size(), 107 - name.size(),
                                     108 - name.size(), std::size_t(300)}) {
        // Folders of at most 50 characters each, the last one filling up to the length.
        std::string folder = dir.path.string();
        while (folder.size() + 1 < length) {
            const std::size_t part = std::min<std::size_t>(50, length - folder.size() - 1);
            folder += '/' + std::string(part, char('a' + folder.size() % 26));
        }
        SCOPED_TRACE(folder.size());
        ASSERT_EQ(InstanceSocket::PrivateFolder(folder, ::geteuid()).error(), "");
        const InstanceSocket::ListeningSocket listening = InstanceSocket::listenAt(folder, name,
                                                                                   InstanceSocket::ownSocketName());
        ASSERT_GE(listening.fd, 0) << listening.error;
        Taken taken;
        {
            const InstanceServer server(listening.fd, taken.callbacks(), 4000);
            EXPECT_EQ(InstanceSocket::offer(folder, name, "/a.png\n\n", 2000), InstanceSocket::Offer::Taken);
            EXPECT_TRUE(taken.waitUntil([&] { return taken.files.size() == 1; }));
        }
        EXPECT_EQ(InstanceSocket::offer(folder, name, "\n", 2000), InstanceSocket::Offer::NoProgram);
        InstanceSocket::removeIfOurs(folder, name, InstanceSocket::ownSocketName(), listening);
    }
}

// The running program answers on its own thread and hands the files on only once the start has
// confirmed them; while it quits it answers nothing, and the start runs on its own at once.
TEST(InstanceServer, FilesAreTakenOnlyOnceTheStartConfirms)
{
    TempDir dir;
    const std::string folder = dir.path.string();
    const InstanceSocket::ListeningSocket listening = InstanceSocket::listenAt(folder, "s", "own");
    ASSERT_GE(listening.fd, 0) << listening.error;
    std::atomic<bool> quitting = false;
    Taken taken;
    const InstanceServer server(listening.fd, taken.callbacks([&] { return !quitting.load(); }), 4000);

    EXPECT_EQ(InstanceSocket::offer(folder, "s", "/a.png\n/b\\nc.png\n\n", 2000), InstanceSocket::Offer::Taken);
    ASSERT_TRUE(taken.waitUntil([&] { return taken.files.size() == 1; }));
    EXPECT_EQ(taken.files[0], (std::vector<std::string>{"/a.png", "/b\nc.png"}));

    // A start that reads the answer and goes without its word.
    const InstanceSocket::SocketAddress address(folder, "s");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(fd, address.address(), address.length()), 0);
    ASSERT_EQ(::send(fd, "/c.png\n\n", 8, MSG_NOSIGNAL), 8);
    char answer[3];
    ASSERT_EQ(::recv(fd, answer, 3, MSG_WAITALL), 3);
    EXPECT_EQ(std::string(answer, 3), HandOver::Accepted);
    ::close(fd);
    EXPECT_TRUE(taken.waitUntil([&] { return !taken.logged.empty(); }));
    EXPECT_EQ(taken.logged, std::vector<std::string>{
                                "a later start stopped waiting before it confirmed; it opens its files itself."});
    // Its answer is released: the program waits for no files of it.
    EXPECT_TRUE(taken.waitUntil([&] { return taken.released == 1; }));

    // Closed, not NoAnswer: the program closed the connection at once, having answered nothing.
    quitting = true;
    EXPECT_EQ(InstanceSocket::offer(folder, "s", "/d.png\n\n", 2000), InstanceSocket::Offer::Closed);
    const std::lock_guard lock(taken.mutex);
    EXPECT_EQ(taken.files.size(), 1u);
    EXPECT_EQ(taken.released, 1);
}

// A program that does not run (here: a stopped process) gives no answer within the time. When
// it goes on, it answers the start that gave up, which no longer waits: none of that start's
// files are its, and later starts reach it as before.
TEST(InstanceServer, AStoppedProgramDoesNotAnswerAndLaterTakesNothingOfTheStartThatGaveUp)
{
    TempDir dir;
    const std::string folder = dir.path.string();
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t program = ::fork();
    if (program == 0) {
        // The running program: it writes each file it takes to the pipe. It is stopped in a
        // process group of its own (see StoppedProcess).
        ::setpgid(0, 0);
        const InstanceSocket::ListeningSocket listening = InstanceSocket::listenAt(folder, "s", "own");
        InstanceServer server(listening.fd,
                              {{},
                               [&](std::vector<std::string> files) {
                                   for (const std::string& file : files)
                                       (void)!::write(report[1], (file + '\n').data(), file.size() + 1);
                               },
                               {},
                               {},
                               {}},
                              60000);
        (void)!::write(report[1], "ready\n", 6);
        ::pause();
        ::_exit(0);
    }
    char ready[6];
    ASSERT_EQ(::read(report[0], ready, 6), 6);
    ASSERT_TRUE(StoppedProcess::stop(program));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(InstanceSocket::offer(folder, "s", "/late.png\n\n", 300), InstanceSocket::Offer::NoAnswer);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));
    ASSERT_EQ(::kill(program, SIGCONT), 0);
    EXPECT_EQ(InstanceSocket::offer(folder, "s", "/on.png\n\n", 5000), InstanceSocket::Offer::Taken);
    pollfd readable{report[0], POLLIN, 0};
    std::string files;
    char c;
    while (files.find("/on.png\n") == std::string::npos && ::poll(&readable, 1, 5000) == 1 &&
           ::read(report[0], &c, 1) == 1)
        files += c;
    EXPECT_EQ(files, "/on.png\n"); // nothing of the start that gave up
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    ::close(report[0]);
    ::close(report[1]);
}

// A start whose time ran out although the program runs (the start itself was stopped while it
// waited, say, and the program's answer came too late for it) asks once more before it takes
// the socket over, and the program, answering at once, takes the files: once, not twice.
TEST(InstanceSocket, AStartAsksOnceMoreBeforeItFindsTheProgramNotAnswering)
{
    TempDir dir;
    const std::string folder = dir.path.string();
    const InstanceSocket::ListeningSocket listening = InstanceSocket::listenAt(folder, "s", "own");
    ASSERT_GE(listening.fd, 0) << listening.error;
    int asked = 0;
    Taken taken;
    const InstanceServer server(listening.fd, taken.callbacks([&] {
        if (++asked == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(400)); // the first answer is late
        return true;
    }),
                                4000);
    EXPECT_EQ(InstanceSocket::offer(folder, "s", "/a.png\n\n", 200), InstanceSocket::Offer::Taken);
    // Once the late answer's connection has ended too, unconfirmed.
    ASSERT_TRUE(taken.waitUntil([&] { return taken.files.size() == 1 && taken.released == 1; }));
    const std::lock_guard lock(taken.mutex);
    EXPECT_EQ(taken.files, std::vector<std::vector<std::string>>{{"/a.png"}});
}

namespace {

// A start's connection made by hand, to send its word at a moment the test chooses.
struct HandStart {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ~HandStart() { ::close(fd); }

    // Connects, sends message and reads the program's answer.
    std::string ask(const std::string& folder, const std::string& name, const std::string& message) const
    {
        const InstanceSocket::SocketAddress address(folder, name);
        if (::connect(fd, address.address(), address.length()) != 0 ||
            ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) != ssize_t(message.size()))
            return "(not sent)";
        char answer[3];
        return ::recv(fd, answer, 3, MSG_WAITALL) == 3 ? std::string(answer, 3) : "(no answer)";
    }
};

} // namespace

// The program's time for a start that has its answer runs out while the start is held up
// (stopped, or starved) and sends its word at that very moment. A word sent before the program
// shuts the connection's reading side is taken; one sent after it, even before the connection is
// closed, fails for the start, which then asks again: the start never ends in the belief that
// the program has its files while the program has not read the word.
TEST(InstanceServer, AWordSentAsTheTimeIsUpIsTakenOrFailsForTheStart)
{
    const struct {
        InstanceServer::Moment moment;
        bool taken;
    } cases[] = {
        {InstanceServer::Moment::TimeUp, true},
        {InstanceServer::Moment::LastRead, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.moment));
        TempDir dir;
        const std::string folder = dir.path.string();
        const InstanceSocket::ListeningSocket listening = InstanceSocket::listenAt(folder, "s", "own");
        ASSERT_GE(listening.fd, 0) << listening.error;
        const HandStart start;
        std::atomic<int> wordSent = -2; // what the send of the word gave; -2 not sent yet
        Taken taken;
        InstanceServer::Callbacks callbacks = taken.callbacks();
        callbacks.ending = [&](InstanceServer::Moment moment) {
            if (moment == c.moment)
                wordSent = int(::send(start.fd, HandOver::Confirmed.data(), 3, MSG_NOSIGNAL));
        };
        const InstanceServer server(listening.fd, std::move(callbacks), 500);
        ASSERT_EQ(start.ask(folder, "s", "/a.png\n\n"), HandOver::Accepted);
        ASSERT_TRUE(taken.waitUntil([&] { return !taken.files.empty() || taken.released > 0; }));
        const std::lock_guard lock(taken.mutex);
        if (c.taken) {
            EXPECT_EQ(wordSent, 3);
            EXPECT_EQ(taken.files, std::vector<std::vector<std::string>>{{"/a.png"}});
            EXPECT_EQ(taken.released, 0);
        } else {
            EXPECT_EQ(wordSent, -1);
            EXPECT_TRUE(taken.files.empty());
            EXPECT_EQ(taken.released, 1);
            ASSERT_EQ(taken.logged.size(), 1u);
            EXPECT_TRUE(taken.logged[0].starts_with("a later start did not confirm within")) << taken.logged[0];
        }
    }
}

// A start whose word fails (the program's time for it was up) does not take its files for
// handed over: it asks again, and the program, answering at once, takes them, once.
TEST(InstanceSocket, AStartWhoseWordFailsAsksAgain)
{
    TempDir dir;
    const std::string folder = dir.path.string();
    const InstanceSocket::ListeningSocket listening = InstanceSocket::listenAt(folder, "s", "own");
    ASSERT_GE(listening.fd, 0) << listening.error;
    // A program by hand: its first connection's time is up as it answers; it answers the second
    // in time and reads the word.
    std::string firstAfterwards = "(not read)", secondWord = "(not read)";
    std::thread program([&] {
        const auto readMessage = [](int fd) {
            std::string message;
            char c;
            while (!message.ends_with("\n\n") && ::recv(fd, &c, 1, 0) == 1)
                message += c;
        };
        const int first = ::accept(listening.fd, nullptr, nullptr);
        readMessage(first);
        ::shutdown(first, SHUT_RD);
        (void)!::send(first, HandOver::Accepted.data(), 3, MSG_NOSIGNAL);
        const int second = ::accept(listening.fd, nullptr, nullptr);
        char bytes[8];
        const ssize_t none = ::recv(first, bytes, sizeof bytes, 0); // the first's word, if it came
        firstAfterwards = std::string(bytes, std::size_t(std::max<ssize_t>(none, 0)));
        readMessage(second);
        (void)!::send(second, HandOver::Accepted.data(), 3, MSG_NOSIGNAL);
        const ssize_t n = ::recv(second, bytes, 3, MSG_WAITALL);
        secondWord = std::string(bytes, std::size_t(std::max<ssize_t>(n, 0)));
        ::close(first);
        ::close(second);
    });
    EXPECT_EQ(InstanceSocket::offer(folder, "s", "/a.png\n\n", 5000), InstanceSocket::Offer::Taken);
    program.join();
    EXPECT_EQ(firstAfterwards, "");
    EXPECT_EQ(secondWord, HandOver::Confirmed);
    ::close(listening.fd);
}

TEST(InstanceSocket, APeerIsKnownByItsUserId)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    EXPECT_EQ(InstanceSocket::peerUserId(ends[0]), ::geteuid());
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(InstanceSocket::peerUserId(-1), std::nullopt);
}
