// A drop from another program, over X's real drag-and-drop protocol on a display of the test's
// own (Xvfb): a document window (document_window) takes a file URI from a drag source of the
// protocol (xdnd_source). The drop finishes (XdndFinished) once the URI is read, before the
// picture is read and anything it leads to is shown; the message or question then waits for
// the user while the program runs on.
#include "platform/pixels/PngCodec.h"
#include "support/TempDir.h"
#include "support/TestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class XdndDrop : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<TestDisplay::Server>(); }
    static void TearDownTestSuite() { s_server.reset(); }

    // The environment of a program on the test's display.
    std::map<std::string, std::string> environment() const
    {
        return {{"DISPLAY", s_server->display()},
                {"QT_QPA_PLATFORM", "xcb"},
                {"ASAN_OPTIONS", TestDisplay::qtProgramSanitizerOptions()},
                {"HOME", home.path.string()},
                {"XDG_RUNTIME_DIR", ""},
                // No session bus: none is started for the program.
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
    }

    // A PNG file of a picture of one colour in the test's folder.
    fs::path pngFile(const std::string& name, std::int32_t width, std::int32_t height, Color color) const
    {
        const Bytes png = Png::encode(*Picture::create(width, height, color));
        std::ofstream(home.path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return home.path / name;
    }

    // Drops what the URI names on a new document window, as xdnd_source does with the options
    // given, once the window is on the screen; *window gets the window, and the source's run is
    // returned once it has ended.
    std::unique_ptr<TestDisplay::Child> dropOnWindow(const std::string& uri, const std::vector<std::string>& options,
                                                     std::unique_ptr<TestDisplay::Child>* window) const
    {
        *window = std::make_unique<TestDisplay::Child>(
            std::vector<std::string>{DOCUMENT_WINDOW, (home.path / "Logo.qlr").string()}, environment());
        const std::string ready = (*window)->lineStartingWith("ready ");
        int x = 0, y = 0;
        unsigned long id = 0;
        if (std::sscanf(ready.c_str(), "ready %d %d %lu", &x, &y, &id) != 3) {
            ADD_FAILURE() << "the document window did not get ready: " << (*window)->output();
            return nullptr;
        }
        std::vector<std::string> arguments{XDND_SOURCE, std::to_string(id), std::to_string(x), std::to_string(y), uri,
                                           "60"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        auto source = std::make_unique<TestDisplay::Child>(
            arguments, std::map<std::string, std::string>{{"DISPLAY", s_server->display()}});
        EXPECT_EQ(source->finish(), 0) << source->output();
        return source;
    }

    TempDir home;
    static inline std::unique_ptr<TestDisplay::Server> s_server;
};

} // namespace

TEST_F(XdndDrop, TheDropFinishesBeforeTheMessageOrQuestionItLeadsTo)
{
    ASSERT_FALSE(s_server->display().empty()) << "Xvfb did not start (is the package xvfb installed?)";
    const fs::path wide = pngFile("wide.png", 100, 50, 0xFF0000);
    const struct {
        const char* what;
        std::string uri;
        const char* dialog;
    } cases[] = {
        {"a file that is gone", "file:///nowhere/gone.png",
         "dialog: Unable to open the file. \u201Cgone.png\u201D could not be found."},
        {"a picture of another size", "file://" + wide.string(), "dialog: Import"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TestDisplay::Child> window;
        const auto source = dropOnWindow(c.uri, {}, &window);
        ASSERT_TRUE(source);
        EXPECT_NE(source->output().find("status: accept\nfinished: "), std::string::npos) << source->output();
        // The message or question shows afterwards, and waits for the user; the program runs on.
        EXPECT_EQ(window->lineStartingWith("dialog: ").substr(0, std::string(c.dialog).size()), c.dialog);
        EXPECT_EQ(::waitpid(window->pid(), nullptr, WNOHANG), 0);
    }
}

// The largest picture the program takes, 8192 pixels a side, by its file's URI and as PNG data:
// reading it takes a while (seconds in an optimised build), and the drop has finished before:
// the dragging program waits for the URI or the bytes to be taken, no more. The time from the
// drop to its end is measured against the time the window then takes until it asks how to fit
// the picture, which the reading takes up; no machine's speed is assumed.
TEST_F(XdndDrop, ALargePictureIsReadAfterTheDropHasFinished)
{
    ASSERT_FALSE(s_server->display().empty()) << "Xvfb did not start (is the package xvfb installed?)";
    const fs::path large = pngFile("large.png", 8192, 8192, 0x3366CC);
    for (const std::string way : {"", "--bytes-as=image/png"}) {
        SCOPED_TRACE(way.empty() ? "by its URI" : "as PNG data");
        std::unique_ptr<TestDisplay::Child> window;
        const auto source = dropOnWindow("file://" + large.string(),
                                         way.empty() ? std::vector<std::string>{} : std::vector<std::string>{way},
                                         &window);
        ASSERT_TRUE(source);
        const auto finished = TestDisplay::Clock::now();
        long long dropToFinished = -1;
        ASSERT_EQ(std::sscanf(source->output().c_str(), "status: accept\nfinished: accepted %lld", &dropToFinished), 1)
            << source->output();
        // Then the picture is read, and the window asks how to fit it into the 512 pixel icon.
        EXPECT_EQ(window->lineStartingWith("dialog: "), "dialog: Import") << window->output();
        const auto finishedToQuestion =
            std::chrono::duration_cast<std::chrono::milliseconds>(TestDisplay::Clock::now() - finished).count();
        EXPECT_LT(dropToFinished, finishedToQuestion)
            << "the drop finished " << dropToFinished << " ms after it was made, and the window asked "
            << finishedToQuestion << " ms later";
        std::printf("drop to XdndFinished: %lld ms; then to the Import question: %lld ms\n", dropToFinished,
                    static_cast<long long>(finishedToQuestion));
    }
}
