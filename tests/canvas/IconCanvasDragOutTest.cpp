// An icon dragged out of its canvas and dropped on a file manager's folder, on an X display of
// the test's own (Xvfb, on a free display number).
//
// With the project's own target: the canvas's program (drag_source) shows the 128 pixel icon
// of a window titled "Logo", and a drop target of X's direct-save protocol
// (direct_save_target) drags it over with the pointer and asks for the file in a folder. Where
// the tests run as root, the canvas's program runs as an unprivileged user, for whom a
// folder's permissions count.
//
// With real file managers: a document window (document_window) drags its 512 pixel icon onto
// pcmanfm's and rox-filer's views of folders, the test moving the pointer as a hand would.
#include "support/TempDir.h"
#include "support/TestDisplay.h"
#include "support/Unprivileged.h"
#include "support/XcbTest.h"

#include <gtest/gtest.h>

#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using TestDisplay::Child;
using TestDisplay::Clock;
using TestDisplay::StepTime;
using XcbTest::Reply;

namespace {

// The user's hand on the test's display: the pointer (XTest), and what the screen shows.
class Desk {
public:
    explicit Desk(const std::string& display) : m_c(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_selection = XcbTest::atom(m_c, "XdndSelection");
        m_class = XcbTest::atom(m_c, "WM_CLASS");
        m_name = XcbTest::atom(m_c, "WM_NAME");
    }
    ~Desk()
    {
        if (m_down)
            input(XCB_BUTTON_RELEASE);
        xcb_disconnect(m_c);
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    bool connected() const { return !xcb_connection_has_error(m_c); }

    void moveTo(int x, int y) { input(XCB_MOTION_NOTIFY, x, y); }
    void press() { input(XCB_BUTTON_PRESS); }
    void release() { input(XCB_BUTTON_RELEASE); }

    // Whether a drag runs: some window owns the drag's selection.
    bool dragging() { return XcbTest::selectionOwner(m_c, m_selection) != XCB_NONE; }

    // The top-level windows on the screen that a program of the class shows, that are no
    // helper windows of its toolkit (which are 1 x 1 pixels or lie off the screen): the main
    // window, and any dialog it shows. Titles and ids, top first.
    std::vector<std::pair<std::string, xcb_window_t>> windowsOf(const std::string& programClass)
    {
        std::vector<std::pair<std::string, xcb_window_t>> found;
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr),
                                                 &std::free);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
            const Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr), &std::free);
            const Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, children[i]), nullptr), &std::free);
            if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
                attributes->override_redirect || geometry->width <= 1 || geometry->x + geometry->width <= 0)
                continue;
            const std::string classes = XcbTest::property(m_c, children[i], m_class);
            if (classes.substr(0, classes.find('\0')) == programClass)
                found.emplace_back(XcbTest::property(m_c, children[i], m_name), children[i]);
        }
        return found;
    }

    void place(xcb_window_t window, int x, int y, int w, int h)
    {
        const std::uint32_t values[] = {std::uint32_t(x), std::uint32_t(y), std::uint32_t(w), std::uint32_t(h)};
        xcb_configure_window(
            m_c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
            values);
        xcb_flush(m_c);
    }

private:
    void input(std::uint8_t type, int x = 0, int y = 0)
    {
        if (type != XCB_MOTION_NOTIFY)
            m_down = type == XCB_BUTTON_PRESS;
        xcb_test_fake_input(m_c, type, type == XCB_MOTION_NOTIFY ? 0 : 1, XCB_CURRENT_TIME,
                            type == XCB_MOTION_NOTIFY ? m_root : XCB_NONE, std::int16_t(x), std::int16_t(y), 0);
        xcb_flush(m_c);
        // The server has taken the input before anything else is asked.
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_selection = XCB_NONE, m_class = XCB_NONE, m_name = XCB_NONE;
    bool m_down = false;
};

// Waits until done() holds, looking again every 20 ms; false when it did not within the time.
bool waitUntil(const std::function<bool()>& done, Clock::duration time = StepTime)
{
    const auto deadline = Clock::now() + time;
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The user's drag of the icon of a document window (document_window, which tells the answers
// of the drag's targets) across the screen, as a hand moves it.
class HandDrag {
public:
    HandDrag(Child& window, Desk& desk, int fromX, int fromY) : m_window(window), m_desk(desk), m_x(fromX), m_y(fromY)
    {
        m_seen = window.output().size();
        desk.moveTo(fromX, fromY);
        desk.press();
    }

    // What the window told since the drag began.
    std::string told() const { return m_window.output().substr(m_seen); }

    // Moves the pointer from where it is to (x, y) in small steps, then waits there until the
    // window tells the line wanted, from a target's answer. A place the target has not answered
    // yet is told again, a pixel aside.
    bool over(int x, int y, const std::string& wanted)
    {
        constexpr int Steps = 50;
        for (int step = 1; step <= Steps; ++step) {
            m_desk.moveTo(m_x + (x - m_x) * step / Steps, m_y + (y - m_y) * step / Steps);
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // a hand's pace
        }
        m_x = x;
        m_y = y;
        for (int nudge = 0; nudge < 100; ++nudge) {
            const std::size_t before = m_window.output().size();
            m_desk.moveTo(x + nudge % 2, y);
            if (m_window.lineStartingWith(wanted, before, std::chrono::seconds(2)) == wanted)
                return true;
        }
        return false;
    }

    // Lets go, and waits for the end of the press in the window and for the target to finish
    // the drop: the window's line of that ("finished: accepted"), "" when none came.
    std::string drop()
    {
        const std::size_t released = m_window.output().size();
        m_desk.release();
        if (m_window.lineStartingWith("drag ended", m_seen).empty())
            return {};
        return m_window.lineStartingWith("finished: ", released);
    }

private:
    Child& m_window;
    Desk& m_desk;
    int m_x, m_y;
    std::size_t m_seen;
};

class DragOut : public ::testing::Test {
protected:
    // One X server for all the cases.
    static void SetUpTestSuite() { s_server = std::make_unique<TestDisplay::Server>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        ASSERT_FALSE(s_server->display().empty()) << "Xvfb did not start (is the package xvfb installed?)";
        for (const fs::path& folder : {home.path / "tmp", home.path / "runtime", home.path / "Icons"})
            fs::create_directory(folder);
        for (const fs::path& path : {home.path, home.path / "tmp", home.path / "runtime", home.path / "Icons"})
            ASSERT_TRUE(Unprivileged::giveToUser(path.string()));
        fs::permissions(home.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::permissions(home.path / "runtime", fs::perms::owner_all);
    }

    // The environment of a file manager on the test's display and of the document window that
    // drags onto it: as the test's own user, in a runtime folder of that user's.
    std::map<std::string, std::string> desktopEnvironment()
    {
        fs::create_directory(home.path / "runtime-fm");
        fs::permissions(home.path / "runtime-fm", fs::perms::owner_all);
        return {
            {"DISPLAY", s_server->display()},
            {"HOME", home.path.string()},
            {"TMPDIR", (home.path / "tmp").string()},
            {"XDG_RUNTIME_DIR", (home.path / "runtime-fm").string()},
            {"XDG_CONFIG_HOME", (home.path / "config").string()},
            {"XDG_CACHE_HOME", (home.path / "cache").string()},
            {"XDG_DATA_HOME", (home.path / "data").string()},
            {"DBUS_SESSION_BUS_ADDRESS", ""},
            // The plain local file system: no virtual file system daemons or volume monitors.
            {"GIO_USE_VFS", "local"},
            {"GIO_USE_VOLUME_MONITOR", "unix"},
            {"GVFS_DISABLE_FUSE", "1"},
            {"NO_AT_BRIDGE", "1"},
        };
    }

    // The document window "Logo" with a picture in its 512 pixel icon, at the left of the
    // screen; *x and *y get the middle of its canvas.
    std::unique_ptr<Child> documentWindow(std::map<std::string, std::string> environment, int* x, int* y)
    {
        environment["QT_QPA_PLATFORM"] = "xcb";
        environment["ASAN_OPTIONS"] = TestDisplay::qtProgramSanitizerOptions();
        // Qt of the document window makes no session bus of its own.
        environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent";
        auto window = std::make_unique<Child>(
            std::vector<std::string>{DOCUMENT_WINDOW, (home.path / "Logo.qlr").string(), "--picture"}, environment);
        const std::string ready = window->lineStartingWith("ready ");
        if (std::sscanf(ready.c_str(), "ready %d %d", x, y) != 2)
            ADD_FAILURE() << "the document window did not get ready: " << window->output();
        return window;
    }

    // Drags the 128 pixel icon of "Logo" onto the target, which asks for it in folder; returns
    // the target's report. *failure gets what the canvas's program said of a failed file.
    std::string dragTo(const fs::path& folder, std::string* failure, const std::vector<std::string>& options = {})
    {
        Child source({DRAG_SOURCE, "--unprivileged", "Logo", "128"},
                     {{"ASAN_OPTIONS", TestDisplay::qtProgramSanitizerOptions()},
                      {"DISPLAY", s_server->display()},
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

        std::vector<std::string> arguments{DIRECT_SAVE_TARGET, std::to_string(x), std::to_string(y), folder.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        Child target(arguments, {{"DISPLAY", s_server->display()}});
        const int status = target.finish();
        // The canvas's program reports a failure once the target has its answer.
        if (target.output().find("answer: E") != std::string::npos)
            *failure = source.lineStartingWith("failed: ");
        // It quits as the program does; a drag leaves no file of its own behind.
        source.closeInput();
        EXPECT_EQ(source.finish(), 0) << source.output();
        EXPECT_TRUE(fs::is_empty(home.path / "tmp")) << "files left behind";
        if (status != 0)
            return target.output() + "(exit status " + std::to_string(status) + ")";
        return target.output();
    }

    TempDir home;
    static inline std::unique_ptr<TestDisplay::Server> s_server;
};

TEST_F(DragOut, ADirectSaveDropWritesTheIconUnderTheFirstFreeNameInTheFolder)
{
    const fs::path icons = home.path / "Icons";
    std::ofstream(icons / "Logo-128.png") << "mine";
    std::ofstream(icons / "Logo-128-1.png") << "mine too";
    // The URI as the protocol writes it, then as pcmanfm does, with a NUL byte at its end.
    for (const bool nul : {false, true}) {
        SCOPED_TRACE(nul ? "with a NUL byte" : "without a NUL byte");
        std::string failure;
        EXPECT_EQ(dragTo(icons, &failure, nul ? std::vector<std::string>{"--nul"} : std::vector<std::string>{}),
                  "offered: yes\nlink: no\nname: Logo-128.png\nanswer: S\n");
        EXPECT_EQ(slurp(icons / "Logo-128.png"), "mine");
        EXPECT_EQ(slurp(icons / "Logo-128-1.png"), "mine too");
    }
    EXPECT_EQ(namesIn(icons),
              (std::vector<std::string>{"Logo-128-1.png", "Logo-128-2.png", "Logo-128-3.png", "Logo-128.png"}));
    // A PNG file of the 128 pixel picture.
    const std::string png = slurp(icons / "Logo-128-2.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x80\0\0\0\x80", 8)); // 128 x 128
    EXPECT_EQ(slurp(icons / "Logo-128-3.png"), png);
}

// pcmanfm asks for the direct save while the pointer crosses a place that is no folder, and
// empties the property after an F: such a request is refused, and the name is there at the
// drop, which writes the icon.
TEST_F(DragOut, ARequestBeforeTheTargetNamesAFolderEndsNothing)
{
    const fs::path icons = home.path / "Icons";
    std::string failure;
    EXPECT_EQ(dragTo(icons, &failure, {"--early"}),
              "early answer: none\noffered: yes\nlink: no\nname: Logo-128.png\nanswer: S\n");
    EXPECT_EQ(namesIn(icons), (std::vector<std::string>{"Logo-128.png"}));
}

// A target that writes the folder's path as it is (rox-filer) gets the icon in that folder,
// whatever its name holds, and never in a folder its escapes would name.
TEST_F(DragOut, AUriWrittenAsThePathIsGetsTheIconInThatFolder)
{
    const fs::path percent = home.path / "Icons" / "pct%41", decoded = home.path / "Icons" / "pctA";
    const fs::path hash = home.path / "Icons" / "a #b";
    for (const fs::path& folder : {percent, decoded, hash}) {
        fs::create_directory(folder);
        ASSERT_TRUE(Unprivileged::giveToUser(folder.string()));
    }
    std::ofstream(hash / "Logo-128.png") << "mine";
    char host[256] = {}; // named as rox-filer names it, this machine's name
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    for (const fs::path& folder : {percent, hash}) {
        SCOPED_TRACE(folder.filename().string());
        std::string failure;
        EXPECT_EQ(dragTo(folder, &failure, {"--raw", std::string("--host=") + host}),
                  "offered: yes\nlink: no\nname: Logo-128.png\nanswer: S\n");
    }
    EXPECT_EQ(namesIn(percent), std::vector<std::string>{"Logo-128.png"});
    EXPECT_TRUE(fs::is_empty(decoded));
    EXPECT_EQ(namesIn(hash), (std::vector<std::string>{"Logo-128-1.png", "Logo-128.png"}));
    EXPECT_EQ(slurp(hash / "Logo-128.png"), "mine");
}

TEST_F(DragOut, AFolderThatCannotBeWrittenIsAnErrorAndGetsNothing)
{
    const fs::path locked = home.path / "Icons";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    std::string failure;
    EXPECT_EQ(dragTo(locked, &failure), "offered: yes\nlink: no\nname: Logo-128.png\nanswer: E\n");
    EXPECT_EQ(failure, "failed: \u201CLogo-128.png\u201D could not be saved: you do not have permission to write in "
                       "the folder \u201CIcons\u201D.");
    EXPECT_TRUE(fs::is_empty(locked));
}

// A folder on another machine (a URI with another host) is one the program cannot write: it
// answers F, and the target takes the PNG's bytes to write the file itself.
TEST_F(DragOut, AFolderOfAnotherMachineGetsTheDataToWriteItself)
{
    std::string failure;
    const std::string report = dragTo(home.path / "Icons", &failure, {"--host=elsewhere.example"});
    const std::string head = "offered: yes\nlink: no\nname: Logo-128.png\nanswer: F\ndata: ";
    ASSERT_EQ(report.substr(0, head.size()), head) << report;
    EXPECT_NE(report.find(" bytes, PNG\n"), std::string::npos) << report;
    EXPECT_TRUE(fs::is_empty(home.path / "Icons"));
    EXPECT_EQ(failure, "");
}

// The user drags the 512 pixel icon of a document window titled "Logo" three times onto
// pcmanfm's view of a folder that holds Logo-512.png already: pcmanfm takes the direct save,
// the free names appear with the icon's PNG, Logo-512.png stays as it was, and pcmanfm asks
// nothing (a file link offered too would make it copy the file itself, asking to replace it).
// Each drag goes as a hand moves it, in small steps from the document window at the left across
// the empty part of pcmanfm's side pane, where pcmanfm asks for the direct save before it has a
// folder, into the view.
TEST_F(DragOut, PcmanfmGivesEachDropOfTheIconItsFreeName)
{
    const fs::path icons = home.path / "Icons";
    std::ofstream(icons / "Logo-512.png") << "mine";
    const std::map<std::string, std::string> environment = desktopEnvironment();
    // pcmanfm needs a session bus: one of its own, which ends with it.
    Child fileManager({"dbus-run-session", "--", "pcmanfm", icons.string()}, environment);
    ASSERT_TRUE(fileManager.started());
    int fromX = 0, fromY = 0;
    const std::unique_ptr<Child> window = documentWindow(environment, &fromX, &fromY);
    ASSERT_FALSE(HasFailure());

    Desk desk(s_server->display());
    ASSERT_TRUE(desk.connected());
    // pcmanfm's window of the folder, right of the document window. Its view of the folder
    // fills the lower right part of it, away from the files it shows.
    ASSERT_TRUE(waitUntil([&] { return desk.windowsOf("pcmanfm").size() == 1; }))
        << "pcmanfm did not show its window (is the package pcmanfm installed?)";
    desk.place(desk.windowsOf("pcmanfm").front().second, 1000, 100, 560, 600);
    const int paneX = 1000 + 70, paneY = 100 + 350; // below the places of the side pane
    const int toX = 1000 + 420, toY = 100 + 470;

    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("drag " + std::to_string(n));
        HandDrag drag(*window, desk, fromX, fromY);
        ASSERT_TRUE(waitUntil([&] { return desk.dragging(); })) << "the drag did not begin";
        // Over the side pane pcmanfm asks for the direct save, and finishes at once whatever the
        // answer: an F would end the save there.
        ASSERT_TRUE(drag.over(paneX, paneY, "finished: accepted"))
            << "pcmanfm did not ask for the file over its side pane\n"
            << drag.told();
        // The button goes up once pcmanfm has said that it takes a copy in the folder's view.
        ASSERT_TRUE(drag.over(toX, toY, "status: accept")) << drag.told();
        // pcmanfm finishes the drop once it has its answer, the file written; the next drag
        // begins after that, as the user's would.
        EXPECT_EQ(drag.drop(), "finished: accepted") << drag.told();
        const fs::path written = icons / ("Logo-512-" + std::to_string(n) + ".png");
        ASSERT_TRUE(fs::exists(written)) << written << "\n" << drag.told();
    }
    // Nothing more comes, and pcmanfm shows no question.
    EXPECT_EQ(namesIn(icons),
              (std::vector<std::string>{"Logo-512-1.png", "Logo-512-2.png", "Logo-512-3.png", "Logo-512.png"}));
    EXPECT_EQ(slurp(icons / "Logo-512.png"), "mine");
    const std::string png = slurp(icons / "Logo-512-1.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\0\0\0\x02\0", 8)); // 512 x 512
    EXPECT_EQ(slurp(icons / "Logo-512-3.png"), png);
    std::string titles;
    for (const auto& [title, id] : desk.windowsOf("pcmanfm"))
        titles += "\"" + title + "\" ";
    EXPECT_EQ(titles, "\"Icons\" ") << "pcmanfm shows a window besides that of the folder";
    EXPECT_EQ(window->output().find("dialog: "), std::string::npos) << window->output();
    // Ended as a session's end ends it: the drags wrote no file of their own that could stay.
    EXPECT_EQ(window->terminate(), 128 + SIGTERM);
    EXPECT_TRUE(fs::is_empty(home.path / "tmp")) << "files left behind";
    // pcmanfm may hang in its own ending: it has a second, then it is killed.
    EXPECT_NE(fileManager.terminate(std::chrono::seconds(1)), -1);
}

// rox-filer writes the folder's path in the URI as it is, unescaped: its view of "pct%41"
// (with "pctA" beside it) gets the icon there, and its view of "a #b", which holds
// Logo-512.png, gets Logo-512-1.png.
TEST_F(DragOut, RoxFilerGetsTheIconInTheFolderItShows)
{
    const fs::path percent = home.path / "Icons" / "pct%41", decoded = home.path / "Icons" / "pctA";
    const fs::path hash = home.path / "Icons" / "a #b";
    for (const fs::path& folder : {percent, decoded, hash})
        fs::create_directory(folder);
    std::ofstream(hash / "Logo-512.png") << "mine";
    const std::map<std::string, std::string> environment = desktopEnvironment();
    int fromX = 0, fromY = 0;
    const std::unique_ptr<Child> window = documentWindow(environment, &fromX, &fromY);
    ASSERT_FALSE(HasFailure());
    Desk desk(s_server->display());
    ASSERT_TRUE(desk.connected());

    for (const fs::path& folder : {percent, hash}) {
        SCOPED_TRACE(folder.filename().string());
        // A window of its own for the folder (-n: no other rox-filer is asked to show it).
        Child fileManager({"rox-filer", "-n", folder.string()}, environment);
        ASSERT_TRUE(fileManager.started());
        const std::string title = "~/Icons/" + folder.filename().string();
        const auto shown = [&] {
            for (const auto& [name, id] : desk.windowsOf("rox-filer"))
                if (name == title)
                    return id;
            return xcb_window_t{XCB_NONE};
        };
        ASSERT_TRUE(waitUntil([&] { return shown() != XCB_NONE; }))
            << "rox-filer did not show its window (is the package rox-filer installed?)";
        desk.place(shown(), 1000, 100, 560, 600);
        HandDrag drag(*window, desk, fromX, fromY);
        ASSERT_TRUE(waitUntil([&] { return desk.dragging(); })) << "the drag did not begin";
        ASSERT_TRUE(drag.over(1000 + 280, 100 + 350, "status: accept")) << drag.told();
        EXPECT_EQ(drag.drop(), "finished: accepted") << drag.told();
        EXPECT_NE(fileManager.terminate(std::chrono::seconds(1)), -1);
    }
    EXPECT_EQ(namesIn(percent), std::vector<std::string>{"Logo-512.png"});
    EXPECT_TRUE(fs::is_empty(decoded));
    EXPECT_EQ(namesIn(hash), (std::vector<std::string>{"Logo-512-1.png", "Logo-512.png"}));
    EXPECT_EQ(slurp(hash / "Logo-512.png"), "mine");
    EXPECT_EQ(slurp(hash / "Logo-512-1.png"), slurp(percent / "Logo-512.png"));
    EXPECT_EQ(window->output().find("dialog: "), std::string::npos) << window->output();
}

} // namespace
