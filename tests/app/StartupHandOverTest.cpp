// One running program per user and display, end to end: the quillary program started as a
// later start would be, next to a running Quillary (this test program running App through
// runQuillary, or a second quillary program), each test in a runtime folder of its own.
#include "ShellFixture.h"
#include "app/Startup.h"
#include "files/QuillaryFile.h"
#include "platform/gui/QtDialogs.h"
#include "platform/gui/SingleInstance.h"
#include "platform/instance/DocumentLock.h"
#include "platform/instance/HandOverMessage.h"
#include "support/QtTestSupport.h"
#include "support/StoppedProcess.h"
#include "support/Unprivileged.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs the event loop until done() or the time is up; returns done(). The default time is
// what a program built with the sanitizers may need to start on a loaded machine (over 10 s
// has been seen); a wait that succeeds ends as soon as done() holds.
bool waitUntil(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()) + 1);
    return address;
}

// A socket file at path that a program left behind: bound, then closed.
bool leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    const bool made = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

// What the program at path answers to message within 3 s: "ok\n", or "" when it closes the
// connection without an answer; "connect: ..." when nobody listens there. An "ok" is
// confirmed, as a later start confirms it, unless confirm is false.
std::string ask(const QString& path, const std::string& message, bool confirm = true)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const std::string error = "connect: " + std::string(std::strerror(errno));
        ::close(fd);
        return error;
    }
    for (std::size_t sent = 0; sent < message.size();) {
        const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // refused while it was still being written
        sent += std::size_t(n);
    }
    std::string answer;
    pollfd readable{fd, POLLIN, 0};
    char c;
    while (answer.find('\n') == std::string::npos && ::poll(&readable, 1, 3000) == 1 && ::read(fd, &c, 1) == 1)
        answer += c;
    if (answer == "ok\n" && confirm)
        ::send(fd, "go\n", 3, MSG_NOSIGNAL);
    ::close(fd);
    return answer;
}

bool exists(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

QString writePicture(const QTemporaryDir& dir, const QString& name)
{
    QImage image(512, 512, QImage::Format_RGB32);
    image.fill(0xFFFF0000);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

struct HandOverRun : StartupRun {
    // Each test in a runtime folder of its own, which the programs it starts inherit.
    HandOverRun()
    {
        app.setUserDefaults(std::make_shared<MemoryUserDefaults>());
        app.setSplashDelay(20);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder("runtime")));
    }
    ~HandOverRun() override { qputenv("XDG_RUNTIME_DIR", m_previousRuntimeFolder); }

    static QString socketPath(const QString& runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR"))
    {
        return runtimeFolder + "/quillary/quillary-offscreen";
    }

    // The quillary program, started in dir with the arguments, in runtimeFolder (the test's
    // own when empty), with preferences of its own. changes are set in its environment; an
    // empty value unsets the variable. A program that the test stops runs in a process group
    // of its own (see StoppedProcess).
    std::unique_ptr<QProcess> startProgram(const QStringList& arguments, const QString& runtimeFolder = {},
                                           const std::vector<std::pair<QString, QString>>& changes = {},
                                           bool toBeStopped = false)
    {
        auto program = std::make_unique<QProcess>();
        if (toBeStopped)
            program->setChildProcessModifier([] { ::setpgid(0, 0); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        if (!runtimeFolder.isEmpty())
            environment.insert("XDG_RUNTIME_DIR", runtimeFolder);
        for (const auto& [name, value] : changes) {
            if (value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        program->setProcessEnvironment(environment);
        program->setWorkingDirectory(dir.path());
        program->start(QUILLARY_TEST_PROGRAM, arguments);
        EXPECT_TRUE(program->waitForStarted(10000));
        return program;
    }

    // A later start that this test waits for, with the event loop stopped meanwhile: its exit
    // status, or -1 when it did not end within 60 s (it runs as a program of its own).
    std::pair<int, QByteArray> handOver(const QStringList& arguments, const QString& runtimeFolder = {},
                                        const std::vector<std::pair<QString, QString>>& changes = {})
    {
        const std::unique_ptr<QProcess> program = startProgram(arguments, runtimeFolder, changes);
        if (!program->waitForFinished(60000)) {
            const QByteArray errors = endProgram(*program);
            return {-1, errors};
        }
        return {program->exitStatus() == QProcess::NormalExit ? program->exitCode() : -1,
                program->readAllStandardOutput() + program->readAllStandardError()};
    }

    // A runtime folder of its own for a program that this test starts.
    QString runtimeFolder(const QString& name)
    {
        EXPECT_TRUE(QDir(dir.path()).mkpath(name));
        QFile::setPermissions(dir.filePath(name),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return dir.filePath(name);
    }

    // Ends a program that runs as the running Quillary; returns what it wrote on stderr.
    static QByteArray endProgram(QProcess& program)
    {
        program.terminate();
        if (!program.waitForFinished(10000))
            program.kill();
        program.waitForFinished(10000);
        return program.readAllStandardError();
    }

    static std::vector<MaskWindow*> documentWindows()
    {
        std::vector<MaskWindow*> windows;
        for (QWidget* window : Gui::WindowList::instance().windows())
            if (auto* document = dynamic_cast<MaskWindow*>(window))
                windows.push_back(document);
        return windows;
    }

    static bool aDocumentWindowShows() { return !documentWindows().empty(); }

    // What the test does in the running program: once ready() holds, looked at every 20 ms
    // while the event loop runs, then() runs, once. A program that has not quit 60 s from now
    // ends with status 99.
    void whenReady(std::function<bool()> ready, std::function<void()> then)
    {
        QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(99); });
        QObject::connect(&m_ready, &QTimer::timeout, &app, [this, ready = std::move(ready), then = std::move(then)] {
            if (!ready())
                return;
            m_ready.stop();
            then();
        });
        m_ready.start(20);
    }

    QByteArray m_previousRuntimeFolder = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir dir;
    QTimer m_ready;
};

} // namespace

// With doc.qlr open in the running program, `quillary doc.qlr pic.png` ends at once with
// status 0 and shows nothing; the running program keeps its one window for doc (brought to
// the front, not read again) and opens the picture in a new window. A later start without
// files asks for a new untitled window.
TEST_F(HandOverRun, ALaterStartHandsItsFilesToTheRunningProgramAndEnds)
{
    QuillaryFile document;
    document.setVersion("1.0.0");
    const QString doc = dir.filePath("doc.qlr");
    ASSERT_TRUE(document.writeFile(doc.toStdString()));
    writePicture(dir, "pic.png");

    struct Later {
        bool finished = false;
        int status = -1;
        QByteArray output;
    } withFiles, withoutFiles;
    std::vector<QString> titles;
    MaskWindow* docWindowBefore = nullptr;
    MaskWindow* docWindowAfter = nullptr;
    const auto run = [&](const QStringList& arguments, Later& later) {
        const std::unique_ptr<QProcess> program = startProgram(arguments);
        later.finished = waitUntil([&] { return program->state() == QProcess::NotRunning; });
        if (!later.finished)
            endProgram(*program);
        later.status = program->exitStatus() == QProcess::NormalExit ? program->exitCode() : -1;
        later.output = program->readAllStandardOutput() + program->readAllStandardError();
    };
    // Once the start-up has opened doc.
    const auto docOpened = [&] {
        docWindowBefore = app.documentWindow(doc);
        return docWindowBefore != nullptr;
    };
    whenReady(docOpened, [&] {
        run({"doc.qlr", "pic.png"}, withFiles); // relative to the later start's folder
        waitUntil([&] { return documentWindows().size() == 2; });
        docWindowAfter = app.documentWindow(doc);
        run({}, withoutFiles);
        waitUntil([&] { return documentWindows().size() == 3; });
        for (MaskWindow* window : documentWindows())
            titles.push_back(window->windowTitle());
        app.menuBar()->dispatch("FileQuit");
    });
    EXPECT_EQ(runQuillary(app, {doc}, testPluginFolder()), 0);
    EXPECT_FALSE(exists(socketPath())); // gone with the program

    for (const Later* later : {&withFiles, &withoutFiles}) {
        EXPECT_TRUE(later->finished);
        EXPECT_EQ(later->status, 0);
        EXPECT_EQ(later->output, "");
    }
    ASSERT_NE(docWindowBefore, nullptr);
    EXPECT_EQ(docWindowAfter, docWindowBefore);
    // Front to back: the new untitled window, the picture's window, the document's.
    EXPECT_EQ(titles, (std::vector<QString>{"Untitled 2", "Untitled 1", "doc"}));
    EXPECT_TRUE(answers->questions().empty());
}

// A socket that a killed program left: the start goes on as a program of its own and takes
// the socket over, so that the next start hands its files to it.
TEST_F(HandOverRun, AStaleSocketIsTakenOver)
{
    writePicture(dir, "pic.png");
    const QString folder = runtimeFolder("stale");
    runtimeFolder("stale/quillary");
    const QString path = socketPath(folder);
    ASSERT_TRUE(leaveStaleSocket(path));
    const std::unique_ptr<QProcess> program = startProgram({"pic.png"}, folder);
    EXPECT_TRUE(waitUntil([&] { return ask(path, "\n") == "ok\n"; }));
    EXPECT_EQ(program->state(), QProcess::Running);
    endProgram(*program);
}

// A running program that does not answer (here: stopped) is replaced after about 2 s by the
// start that waited for it. When it goes on, it opens nothing of that start's files: the
// start never confirmed them.
TEST_F(HandOverRun, AProgramThatDoesNotAnswerIsReplacedAndLaterOpensNothingOfTheStartsFiles)
{
    writePicture(dir, "pic.png");
    const QString path = socketPath();
    const std::unique_ptr<QProcess> stopped = startProgram({}, {}, {}, true);
    ASSERT_TRUE(waitUntil([&] { return ask(path, "\n") == "ok\n"; })); // running, its start over
    ASSERT_TRUE(StoppedProcess::stop(pid_t(stopped->processId())));

    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<QProcess> later = startProgram({"pic.png"});
    EXPECT_TRUE(waitUntil([&] { return ask(path, "\n") == "ok\n"; }, 20000)); // the later start answers now
    EXPECT_GE(clock.elapsed(), Gui::SingleInstance::AnswerTimeoutMs - 100);
    EXPECT_EQ(later->state(), QProcess::Running);

    ASSERT_TRUE(StoppedProcess::signal(pid_t(stopped->processId()), SIGCONT));
    QByteArray stoppedErrors;
    EXPECT_TRUE(waitUntil([&] {
        stoppedErrors += stopped->readAllStandardError();
        return stoppedErrors.contains("Quillary: a later start stopped waiting before it confirmed; it opens its files "
                                      "itself.\n");
    })) << stoppedErrors.toStdString();
    const QByteArray laterErrors = endProgram(*later);
    EXPECT_TRUE(laterErrors.contains("Quillary: the running Quillary did not take the files within 2 s; this start "
                                     "runs in its place.\n"))
        << laterErrors.toStdString();
    endProgram(*stopped);
}

// The running program opens the files of a start only once that start has confirmed that it
// leaves them to it; the files of a start that came before the receiver was set wait for it.
TEST_F(HandOverRun, FilesOpenOnlyOnceTheStartConfirms)
{
    Gui::SingleInstance instance(runtimeFolder("confirm"), "quillary-offscreen");
    std::vector<QStringList> opened;
    QStringList none;
    ASSERT_EQ(instance.start(none, dir.path()), Gui::SingleInstance::Start::Listening);
    for (const bool confirm : {false, true})
        EXPECT_EQ(ask(instance.socketPath(), "/a.png\n/b\\nc.png\n\n", confirm), "ok\n");
    // Once both answers are settled (one taken, one released): files are waiting, so the
    // program does not stop taking files.
    EXPECT_FALSE(instance.refuseFilesUnlessWaiting());
    instance.setReceiver({[] { return true; }, [&](const QStringList& files) { opened.push_back(files); }});
    EXPECT_TRUE(waitUntil([&] { return !opened.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (QStringList{"/a.png", "/b\nc.png"}));
}

// The running program refuses a message that is no list of absolute paths, one that is too
// long and one with bytes after its end, says so on stderr and opens nothing of it; a good
// message after them is still taken.
TEST_F(HandOverRun, TheRunningProgramRefusesAndLogsABadMessage)
{
    const std::unique_ptr<QProcess> program = startProgram({});
    const QString path = socketPath();
    ASSERT_TRUE(waitUntil([&] { return exists(path); }));
    const std::string tooLong(HandOver::MaxMessageBytes + 100, '/');
    for (const std::string& message : {std::string("pic.png\n\n"), tooLong, std::string("/pic.png\n\n/b.png\n")})
        EXPECT_EQ(ask(path, message), "") << message.substr(0, 20);
    EXPECT_EQ(ask(path, "\n"), "ok\n");
    const QByteArray errors = endProgram(*program);
    for (const char* line :
         {"Quillary: refused a message from a later start: a line is not an absolute path.\n",
          "Quillary: refused a message from a later start: the message is longer than 65536 bytes.\n",
          "Quillary: refused a message from a later start: bytes follow the end of the message.\n"})
        EXPECT_TRUE(errors.contains(line)) << line << " in:\n" << errors.toStdString();
}

// Of two starts at the same moment with no program running, one becomes the running program
// and the other hands over to it.
TEST_F(HandOverRun, OfTwoStartsAtOnceOneRunsAndTheOtherHandsOver)
{
    const QString folder = runtimeFolder("together");
    const std::unique_ptr<QProcess> first = startProgram({}, folder);
    const std::unique_ptr<QProcess> second = startProgram({}, folder);
    ASSERT_TRUE(
        waitUntil([&] { return first->state() == QProcess::NotRunning || second->state() == QProcess::NotRunning; }));
    QProcess& ended = first->state() == QProcess::NotRunning ? *first : *second;
    QProcess& running = &ended == first.get() ? *second : *first;
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0);
    EXPECT_EQ(ask(socketPath(folder), "\n", false), "ok\n"); // the other runs, and answers
    EXPECT_EQ(running.state(), QProcess::Running);
    endProgram(running);
}

// Only the same user reaches the running program: its folder is closed to others, so is the
// socket, and a connection from another user's process that gets through is refused. The
// other user is "nobody", taken by a child process.
TEST_F(HandOverRun, AnotherUserCannotHandFilesOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the test takes another user's part, which needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t nobodyUid = nobody->pw_uid;
    const gid_t nobodyGid = nobody->pw_gid;
    // Under the system's shared temporary folder, which every user may enter, so that only
    // the runtime folder and the socket keep nobody out.
    const QTemporaryDir shared(QStringLiteral("/tmp/quillary-nobody-XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0711), 0);
    const QString folder = shared.filePath("runtime");
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    Gui::SingleInstance instance(folder, "quillary-offscreen");
    int received = 0;
    QStringList none;
    ASSERT_EQ(instance.start(none, dir.path()), Gui::SingleInstance::Start::Listening);
    instance.setReceiver({[] { return true; }, [&](const QStringList&) { ++received; }});
    const QByteArray path = QFile::encodeName(instance.socketPath());
    struct stat info {};
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);

    enum Outcome { Refused = 10, ConnectFailed, Answered, ClosedWithoutAnswer, NoWord };
    const struct {
        mode_t folderMode;
        mode_t socketMode;
        int outcome;
    } cases[] = {
        {0700, info.st_mode & 0777, Refused}, // the folder is closed
        {0711, info.st_mode & 0777, Refused}, // the socket is closed
        {0711, 0777, ClosedWithoutAnswer},    // the program asks who connects
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.socketMode);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        ASSERT_EQ(::chmod(path.constData(), c.socketMode), 0);
        const sockaddr_un address = addressOf(instance.socketPath());
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(nobodyGid) != 0 || ::setuid(nobodyUid) != 0)
                ::_exit(1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                ::_exit(errno == EACCES ? Refused : ConnectFailed);
            if (::send(fd, "\n", 1, MSG_NOSIGNAL) != 1)
                ::_exit(ClosedWithoutAnswer);
            pollfd readable{fd, POLLIN, 0};
            char answer[8];
            if (::poll(&readable, 1, 5000) != 1)
                ::_exit(NoWord);
            ::_exit(::read(fd, answer, sizeof answer) > 0 ? Answered : ClosedWithoutAnswer);
        }
        int status = 0;
        bool ended = false;
        ASSERT_TRUE(waitUntil([&] { return ended = ended || ::waitpid(child, &status, WNOHANG) == child; }));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.outcome);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 0);
}

namespace {

QStringList documentTitles()
{
    QStringList titles;
    for (QWidget* window : Gui::WindowList::instance().windows())
        if (auto* document = dynamic_cast<MaskWindow*>(window))
            titles.append(document->windowTitle());
    return titles;
}

} // namespace

// A running program whose window thread is busy (here: blocked until the later start has ended,
// as a long picture read or export would keep it) still takes the later start's files at once;
// they open when the thread is free again. Before, the start took the socket over after 2 s and
// ran as a second program.
TEST_F(HandOverRun, ABusyProgramKeepsItsRoleAndOpensTheFilesOnceItIsFree)
{
    writePicture(dir, "pic.png");
    std::pair<int, QByteArray> later{-2, {}};
    QStringList before, after;
    whenReady(aDocumentWindowShows, [&] {
        before = documentTitles();
        later = handOver({"pic.png"}); // the window thread waits for it, doing nothing else
        waitUntil([&] { return documentWindows().size() == 2; });
        after = documentTitles();
        app.menuBar()->dispatch("FileQuit");
    });
    EXPECT_EQ(runQuillary(app, {}, testPluginFolder()), 0);
    EXPECT_EQ(later.first, 0) << later.second.toStdString();
    EXPECT_EQ(later.second, "");
    EXPECT_EQ(before, QStringList{"Untitled 1"});
    EXPECT_EQ(after, (QStringList{"Untitled 2", "Untitled 1"}));
}

// Files handed over while a modal dialog is up wait for it to close, and then open: a window
// opened over the dialog would hide it and take no input until it was answered. The dialogs:
// Preferences, and a close window's question as a real message box.
TEST_F(HandOverRun, HandedOverFilesWaitWhileAModalDialogIsUp)
{
    writePicture(dir, "pic.png");
    std::vector<std::pair<int, QStringList>> whileUp; // (later start's status, titles meanwhile)
    QStringList afterPreferences, afterQuestion;
    bool questionClosed = false;
    // Hands pic.png over and lets the program run for a while with the dialog still up.
    const auto handOverWhileUp = [&] {
        const int status = handOver({"pic.png"}).first;
        waitUntil([] { return false; }, 300);
        whileUp.emplace_back(status, documentTitles());
    };
    whenReady(aDocumentWindowShows, [&] {
        answers->answerModal([&](QDialog&) { handOverWhileUp(); });
        app.menuBar()->dispatch("FilePreferences");
        waitUntil([&] { return documentWindows().size() == 2; });
        afterPreferences = documentTitles();

        auto* changed = new TestWindow();
        changed->Show();
        changed->markChanged();
        const Gui::ScopedDialogs boxes(std::make_shared<Gui::QtDialogs>());
        QTimer::singleShot(0, &app, [&] {
            handOverWhileUp();
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                questionClosed = true;
                box->escapeButton()->click(); // the window stays
            }
        });
        changed->close();
        waitUntil([&] { return documentWindows().size() == 4; });
        afterQuestion = documentTitles();
        app.requestQuit();
    });
    EXPECT_EQ(runQuillary(app, {}, testPluginFolder()), 0);
    ASSERT_EQ(whileUp.size(), 2u);
    EXPECT_EQ(whileUp[0], std::make_pair(0, QStringList{"Untitled 1"}));
    EXPECT_EQ(afterPreferences, (QStringList{"Untitled 2", "Untitled 1"}));
    EXPECT_TRUE(questionClosed);
    EXPECT_EQ(whileUp[1], std::make_pair(0, QStringList{"Untitled 3", "Untitled 2", "Untitled 1"}));
    EXPECT_EQ(afterQuestion, (QStringList{"Untitled 4", "Untitled 3", "Untitled 2", "Untitled 1"}));
}

// A program that was stopped loses the socket to the next start, but its documents stay its
// own: the new program, asked for one of them, says that it is open in a window that does not
// answer while the old one is stopped, and asks the old one to show it once it runs again. The
// document is never opened a second time.
TEST_F(HandOverRun, AStoppedProgramsDocumentIsNeverOpenedTwice)
{
    QuillaryFile document;
    document.setVersion("1.0.0");
    const QString doc = dir.filePath("doc.qlr");
    ASSERT_TRUE(document.writeFile(doc.toStdString()));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const std::unique_ptr<QProcess> stopped = startProgram({"doc.qlr"}, {}, {}, true);
    // Once it holds the document: the mark names it only then.
    const std::string key = QFile::encodeName(QFileInfo(doc).canonicalFilePath()).toStdString();
    QFile mark(runtime + "/quillary/" + QString::fromStdString(DocumentLock::fileName(key)));
    ASSERT_TRUE(waitUntil([&] {
        const bool named = mark.open(QIODevice::ReadOnly) &&
                           mark.readAll().startsWith("quillary " + QByteArray::number(stopped->processId()) + "\n");
        mark.close();
        return named;
    }));
    ASSERT_TRUE(StoppedProcess::stop(pid_t(stopped->processId())));

    std::pair<int, QByteArray> whileStopped{-2, {}}, afterwards{-2, {}}, untitled{-2, {}};
    std::vector<std::string> messages;
    QStringList titles;
    whenReady(aDocumentWindowShows, [&] {
        whileStopped = handOver({"doc.qlr"});
        waitUntil([&] { return !answers->questions().empty(); });
        for (const auto& question : answers->questions())
            messages.push_back((question.message.message + " " + question.message.explanation).toStdString());

        StoppedProcess::signal(pid_t(stopped->processId()), SIGCONT);
        afterwards = handOver({"doc.qlr"});
        untitled = handOver({}); // opens once the document's request has been dealt with
        waitUntil([&] { return documentWindows().size() == 2; });
        titles = documentTitles();
        app.menuBar()->dispatch("FileQuit");
    });
    EXPECT_EQ(runQuillary(app, {}, testPluginFolder()), 0);
    StoppedProcess::signal(pid_t(stopped->processId()), SIGCONT);
    const QByteArray stoppedErrors = endProgram(*stopped);

    EXPECT_EQ(whileStopped.first, 0);
    EXPECT_EQ(afterwards.first, 0);
    EXPECT_EQ(untitled.first, 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Unable to open the file. \u201Cdoc.qlr\u201D is open in another "
                                                 "Quillary window that does not answer."});
    EXPECT_EQ(titles, (QStringList{"Untitled 2", "Untitled 1"}));
    EXPECT_TRUE(stoppedErrors.contains("a later start stopped waiting before it confirmed"))
        << stoppedErrors.toStdString();
}

// A document is one in all programs of the user, whatever the display and by whichever of its
// names. A program on another display ("minimal", a platform of its own) handed a hard link to
// a document open here, or the name the file has been given on disk since, opens nothing of it:
// it has this program bring the document's window to the front.
TEST_F(HandOverRun, AnotherNameOfADocumentOpenHereIsShownHereFromAnotherDisplay)
{
    QuillaryFile document;
    document.setVersion("1.0.0");
    const QString doc = dir.filePath("doc.qlr");
    ASSERT_TRUE(document.writeFile(doc.toStdString()));
    ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(dir.filePath("hard.qlr")).constData()), 0);
    const QString marks = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/quillary/";
    struct Seen {
        QStringList titles;      // here, front to back, once the window came to the front
        bool markedThere = true; // whether the other program holds the name it was handed
        QByteArray errors;       // what the other program wrote
    };
    std::vector<Seen> seen;
    whenReady(
        [&] { return app.documentWindow(doc) != nullptr; },
        [&] {
            for (const QString& name : {QStringLiteral("hard.qlr"), QStringLiteral("renamed.qlr")}) {
                if (name == "renamed.qlr")
                    QFile::rename(doc, dir.filePath(name));
                app.Event_NewDocument(); // in front of the document's window
                const std::unique_ptr<QProcess> other = startProgram({name}, {}, {{"QT_QPA_PLATFORM", "minimal"}});
                Seen now;
                waitUntil([&] { return documentTitles().value(0) == "doc"; });
                now.titles = documentTitles();
                const std::string key =
                    QFile::encodeName(QFileInfo(dir.filePath(name)).canonicalFilePath()).toStdString();
                now.markedThere = exists(marks + QString::fromStdString(DocumentLock::fileName(key)));
                now.errors = endProgram(*other);
                seen.push_back(now);
            }
            app.menuBar()->dispatch("FileQuit");
        });
    EXPECT_EQ(runQuillary(app, {doc}, testPluginFolder()), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].titles, (QStringList{"doc", "Untitled 1"}));
    EXPECT_EQ(seen[1].titles, (QStringList{"doc", "Untitled 2", "Untitled 1"}));
    for (const Seen& now : seen) {
        EXPECT_FALSE(now.markedThere);
        EXPECT_FALSE(now.errors.contains("Quillary:")) << now.errors.toStdString();
    }
    EXPECT_TRUE(answers->questions().empty());
}

// A program ended by kill -9 leaves the locks of its documents; the next start takes them back,
// so that they do not pile up: the folder holds the locks of the documents open now, two for
// each (its path's and its file's), and no others.
TEST_F(HandOverRun, TheLocksOfAKilledProgramAreTakenBackAtTheNextStart)
{
    const QString marks = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/quillary";
    const auto locks = [&] {
        QStringList names = QDir(marks).entryList({"document-*.lock"}, QDir::Files | QDir::System | QDir::Hidden);
        names.sort();
        return names;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QStringList names, expected;
        for (const char* document : {"a", "b"}) {
            QuillaryFile file;
            file.setVersion("1.0.0");
            names.append(QString("round%1-%2.qlr").arg(round).arg(document));
            const QString path = dir.filePath(names.back());
            ASSERT_TRUE(file.writeFile(path.toStdString()));
            const std::string key = QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString();
            expected.append(QString::fromStdString(DocumentLock::fileName(key)));
            expected.append(QString::fromStdString(DocumentLock::fileName(*DocumentLock::fileOf(key))));
        }
        expected.sort();
        const std::unique_ptr<QProcess> program = startProgram(names);
        EXPECT_TRUE(waitUntil([&] { return locks() == expected; })) << locks().join(" ").toStdString();
        program->kill();
        program->waitForFinished(10000);
        EXPECT_EQ(locks(), expected); // left behind
    }
}

// Starts meet wherever the user's folder is: in the cache folder when there is no runtime
// folder, where another user cannot make the folder first, and in a runtime folder whose path
// is too long for a socket's address, or nearly so.
TEST_F(HandOverRun, StartsMeetInTheUsersCacheFolderAndInALongRuntimeFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the test takes another user's part, which needs root";
    writePicture(dir, "pic.png");
    const QString cache = dir.filePath("cache");
    // The user's own folders are closed to others: another user cannot make the socket's folder.
    const std::string cacheFolder = QFile::encodeName(cache + "/quillary").toStdString();
    EXPECT_EQ(Unprivileged::inChildProcess(
                  [&] { return ::mkdir(cacheFolder.c_str(), 0777) == 0 ? std::string("made") : std::strerror(errno); }),
              std::strerror(EACCES));

    const auto longFolder = [&](int length) {
        QString folder = dir.filePath("long");
        while (folder.size() < length)
            folder += "/" + QString(std::min<qsizetype>(40, length - folder.size() - 1), QChar('r'));
        return runtimeFolder(folder.mid(dir.path().size() + 1));
    };
    const struct {
        const char* what;
        QString runtime;
        QString socket;
    } cases[] = {
        {"no runtime folder", QString(), cache + "/quillary/quillary-offscreen"},
        {"a runtime folder of 70 bytes", longFolder(70), {}},
        {"a runtime folder of 200 bytes", longFolder(200), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::pair<QString, QString>> environment = {{"XDG_RUNTIME_DIR", c.runtime},
                                                                      {"XDG_CACHE_HOME", cache}};
        const QString socket = c.socket.isEmpty() ? socketPath(c.runtime) : c.socket;
        const std::unique_ptr<QProcess> running = startProgram({}, {}, environment);
        ASSERT_TRUE(waitUntil([&] { return exists(socket); }));
        EXPECT_EQ(handOver({"pic.png"}, {}, environment), std::make_pair(0, QByteArray()));
        const QByteArray errors = endProgram(*running);
        EXPECT_FALSE(errors.contains("Quillary:")) << errors.toStdString();
    }
}

// A folder that another user made first where the program's folder goes (possible only in a
// folder every user may write in) is refused, and the user is told at start-up why later starts
// cannot reach the program, not only on stderr. The program runs on its own.
TEST_F(HandOverRun, AFolderAnotherUserMadeFirstIsRefusedAndTheUserIsTold)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the test takes another user's part, which needs root";
    const QTemporaryDir shared(QStringLiteral("/tmp/quillary-shared-XXXXXX"));
    const QByteArray sharedPath = QFile::encodeName(shared.path());
    ASSERT_EQ(::chmod(sharedPath.constData(), 01777), 0);
    const std::string taken = sharedPath.toStdString() + "/quillary";
    const struct {
        const char* made;
        std::string problem;
    } cases[] = {
        {"folder", "The folder " + taken + " belongs to another user."},
        {"link", taken + " is not a folder."},
        {"file", taken + " is not a folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        ASSERT_EQ(Unprivileged::inChildProcess([&] {
                      const std::string made = c.made;
                      const int done = made == "folder" ? ::mkdir(taken.c_str(), 0700)
                                       : made == "link" ? ::symlink("/tmp", taken.c_str())
                                                        : ::close(::open(taken.c_str(), O_CREAT | O_WRONLY, 0600));
                      return done == 0 ? std::string("made") : std::strerror(errno);
                  }),
                  "made");
        Gui::SingleInstance instance(QFile::decodeName(QByteArray::fromStdString(taken)), "quillary-offscreen");
        QStringList none;
        EXPECT_EQ(instance.start(none, dir.path()), Gui::SingleInstance::Start::Alone);
        EXPECT_EQ(instance.problem().toStdString(), c.problem);
        EXPECT_TRUE(instance.usableFolder().empty());
        if (std::string(c.made) == "folder")
            ::rmdir(taken.c_str());
        else
            ::unlink(taken.c_str());
    }

    ASSERT_EQ(Unprivileged::inChildProcess([&] { return ::mkdir(taken.c_str(), 0700) == 0 ? "made" : "not made"; }),
              "made");
    qputenv("XDG_RUNTIME_DIR", sharedPath);
    whenReady([&] { return aDocumentWindowShows() && !answers->questions().empty(); },
              [&] { app.menuBar()->dispatch("FileQuit"); });
    EXPECT_EQ(runQuillary(app, {}, testPluginFolder()), 0);
    ::rmdir(taken.c_str());
    ASSERT_EQ(answers->questions().size(), 1u);
    EXPECT_EQ(answers->questions()[0].message.message, "Later starts of Quillary cannot reach this one.");
    EXPECT_EQ(answers->questions()[0].message.explanation.toStdString(),
              "The folder " + taken +
                  " belongs to another user. Each file opened from now on starts a Quillary of its own.");
}

// A file handed over while the user is asked whether to quit (Quit with an unsaved window), or
// whether to close the last window (unsaved too), is not lost when the answer is Quit or Close:
// the later start has ended with status 0, so this program stays and opens the file.
struct QuestionRun : HandOverRun {
    // Asks with ask (about doc1, the one window, unsaved), hands doc2.qlr over while the
    // question is up as a real message box, and answers it with the button answer.
    void handOverWhileAsked(const std::function<void(MaskWindow&)>& ask, const QString& answer)
    {
        QuillaryFile document;
        document.setVersion("1.0.0");
        ASSERT_TRUE(document.writeFile(dir.filePath("doc2.qlr").toStdString()));
        int later = -2;
        QStringList whileAsked, afterwards;
        bool answered = false;
        whenReady(aDocumentWindowShows, [&] {
            auto* unsaved = documentWindows().front();
            DocumentTests::document(*unsaved).markChanged();
            const Gui::ScopedDialogs boxes(std::make_shared<Gui::QtDialogs>());
            QTimer::singleShot(0, &app, [&] {
                later = handOver({"doc2.qlr"}).first;
                waitUntil([] { return false; }, 300);
                whileAsked = documentTitles();
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == answer) {
                        answered = true;
                        button->click();
                    }
            });
            ask(*unsaved);
            waitUntil([&] { return documentTitles() == QStringList{"doc2"}; });
            afterwards = documentTitles();
            app.menuBar()->dispatch("FileQuit");
        });
        EXPECT_EQ(runQuillary(app, {}, testPluginFolder()), 0);
        EXPECT_EQ(later, 0);
        EXPECT_TRUE(answered);
        EXPECT_EQ(whileAsked, QStringList{"Untitled 1"});
        EXPECT_EQ(afterwards, QStringList{"doc2"});
    }
};

TEST_F(QuestionRun, AFileHandedOverWhileTheQuitQuestionIsUpOpensAfterQuit)
{
    handOverWhileAsked([&](MaskWindow&) { app.menuBar()->dispatch("FileQuit"); }, "Quit");
}

TEST_F(QuestionRun, AFileHandedOverWhileTheLastWindowAsksOpensAfterClose)
{
    handOverWhileAsked([](MaskWindow& window) { window.close(); }, "Close");
}
