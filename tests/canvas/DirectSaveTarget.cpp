// A drop target of X's direct-save protocol, as a file manager is one, that also plays the
// user: it moves the pointer (XTest) onto a point of the drag source's window, presses the
// button there, drags onto its own window and lets go. On the drop it reads the file name that
// the source offers, asks for the file in a folder (the file URI of folder/name) and prints what
// it saw, one "key: value" line each:
//
//   direct_save_target <x> <y> <folder> [--nul | --host=<name> | --raw | --early]...
//
//   early answer: S|F|E|none   with --early, the answer to a request made while the drag moves
//   offered: yes|no   whether the source offered the type XdndDirectSave0
//   link: yes|no      whether it offered a file link too (text/uri-list, text/x-moz-url or
//                     text/plain), which file managers would take over the direct save
//   name: <text>      the source's file name, read as type text/plain
//   answer: S|F|E     the source's answer; "none" when it refused the conversion
//   data: <n> bytes, PNG|no PNG   after an F, what the source gives as application/octet-stream,
//                     the bytes a target then writes itself
//
// With --nul the URI is written as pcmanfm writes it, with a NUL byte at its end; with --host
// it names the folder on another machine; with --raw its path is written as it is, unescaped,
// as rox-filer writes it. With --early the target does what pcmanfm does while
// the pointer crosses a place of its window that is no folder: it asks for the direct save
// before it has named a folder, and then empties the source's property, as it does after an F.
//
// Exit status 0 once the drop has been answered, 1 for a drag that went wrong, 2 when nothing
// happened for too long. Every step waits for what it needs (a message, an answer), never for
// a fixed time, so a slow or busy machine makes it slower, not wrong.
#include "support/XcbTest.h"

#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t XdndVersion = 5;
constexpr int Left = 700, Top = 200, Side = 300;    // the target window, away from the source's
constexpr auto StepTime = std::chrono::seconds(20); // less than the test waits for the whole

xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;
xcb_window_t window = 0;

using XcbTest::Reply;

xcb_atom_t atom(const char* name)
{
    return XcbTest::atom(c, name);
}

struct {
    xcb_atom_t aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy, directSave,
        textPlain, uriList, mozUrl;
} a;

// What happened so far, printed to the error output when the drag goes wrong.
std::string trace;

// The windows on the screen, top first, and where the pointer is.
std::string screenState()
{
    std::string text;
    const Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr), &std::free);
    if (pointer)
        text += "pointer " + std::to_string(pointer->root_x) + "," + std::to_string(pointer->root_y) + " over " +
                std::to_string(pointer->child) + "\n";
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr),
                                             &std::free);
    if (!tree)
        return text;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr),
                                                &std::free);
        const Reply<xcb_get_window_attributes_reply_t> at(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &std::free);
        if (!g || !at || at->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        text += "window " + std::to_string(children[i]) + " " + std::to_string(g->x) + "," + std::to_string(g->y) +
                " " + std::to_string(g->width) + "x" + std::to_string(g->height) + "\n";
    }
    return text;
}

bool buttonDown = false;
void fakeInput(std::uint8_t type, std::uint8_t detail, int x = 0, int y = 0);

[[noreturn]] void fail(const char* what, int status = 1)
{
    std::fprintf(stderr, "%s%s", trace.c_str(), c ? screenState().c_str() : "");
    if (buttonDown) // the pointer's button is left as it was found
        fakeInput(XCB_BUTTON_RELEASE, 1);
    std::printf("error: %s\n", what);
    std::fflush(stdout);
    std::exit(status);
}

std::string property(xcb_window_t on, xcb_atom_t name, xcb_atom_t type, xcb_atom_t* actualType = nullptr)
{
    return XcbTest::property(c, on, name, type, actualType);
}

void sendClientMessage(xcb_window_t to, xcb_atom_t type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3,
                       std::uint32_t d4)
{
    XcbTest::sendClientMessage(c, to, type, {window, d1, d2, d3, d4});
}

int pointerX = -1; // where the last motion put the pointer

void fakeInput(std::uint8_t type, std::uint8_t detail, int x, int y)
{
    if (type == XCB_MOTION_NOTIFY)
        pointerX = x;
    if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE)
        buttonDown = type == XCB_BUTTON_PRESS;
    trace += "input " + std::to_string(type) + " " + std::to_string(x) + "," + std::to_string(y) + "\n";
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? screen->root : XCB_NONE,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    xcb_flush(c);
}

// What the drag told the target so far.
struct Drag {
    xcb_window_t source = 0;
    std::vector<xcb_atom_t> types;
    int positions = 0; // answered so far
    int lastX = -1, lastY = -1;
    bool dropped = false;
    std::uint32_t dropTime = 0;
    xcb_selection_notify_event_t notify{};
    bool notified = false;
} drag;

void handle(xcb_generic_event_t* event)
{
    const int type = event->response_type & 0x7F;
    if (type == XCB_SELECTION_NOTIFY) {
        drag.notify = *reinterpret_cast<xcb_selection_notify_event_t*>(event);
        drag.notified = true;
        return;
    }
    if (type != XCB_CLIENT_MESSAGE)
        return;
    const auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
    trace += "message " + std::to_string(m->type) + " " + std::to_string(m->data.data32[0]) + " " +
             std::to_string(m->data.data32[1]) + " " + std::to_string(m->data.data32[2] >> 16) + "," +
             std::to_string(m->data.data32[2] & 0xFFFF) + "\n";
    if (m->type == a.enter) {
        drag.source = m->data.data32[0];
        drag.types.clear();
        if (m->data.data32[1] & 1) {
            const std::string list = property(drag.source, a.typeList, XCB_ATOM_ATOM);
            for (std::size_t i = 0; i + 4 <= list.size(); i += 4) {
                xcb_atom_t t;
                std::memcpy(&t, list.data() + i, 4);
                drag.types.push_back(t);
            }
        } else {
            for (int i = 2; i < 5; ++i)
                if (m->data.data32[i])
                    drag.types.push_back(m->data.data32[i]);
        }
    } else if (m->type == a.position) {
        drag.lastX = static_cast<int>(m->data.data32[2] >> 16);
        drag.lastY = static_cast<int>(m->data.data32[2] & 0xFFFF);
        // Accepted anywhere in the window, a copy; further positions wanted.
        sendClientMessage(m->data.data32[0], a.status, 1 | 2, 0, 0, a.actionCopy);
        ++drag.positions;
    } else if (m->type == a.drop) {
        drag.dropped = true;
        drag.dropTime = m->data.data32[2];
    } else if (m->type == a.leave) {
        // The source tells the places of the pointer in its turn, after where the pointer is
        // now: it may have passed over this window before. It comes back.
        drag.source = 0;
        drag.types.clear();
    }
}

// Handles events until done() holds; false when it did not within the time given.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds time)
{
    if (XcbTest::handleEventsUntil(c, handle, done, time))
        return true;
    if (xcb_connection_has_error(c))
        fail("the X connection broke");
    return false;
}

void waitOrFail(const std::function<bool()>& done, const char* what)
{
    if (!waitFor(done, std::chrono::duration_cast<std::chrono::milliseconds>(StepTime)))
        fail(what, 2);
}

std::string fileUri(const std::string& path, const std::string& host)
{
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://" + host;
    for (const unsigned char ch : path) {
        if (std::isalnum(ch) || std::strchr("/-_.~", ch))
            uri += static_cast<char>(ch);
        else
            uri += {'%', hex[ch >> 4], hex[ch & 15]};
    }
    return uri;
}

} // namespace

int main(int argc, char** argv)
{
    bool nul = false, raw = false, early = false;
    std::string host;
    bool usage = argc < 4;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--nul")
            nul = true;
        else if (option == "--raw")
            raw = true;
        else if (option == "--early")
            early = true;
        else if (option.rfind("--host=", 0) == 0)
            host = option.substr(7);
        else
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: %s <x> <y> <folder> [--nul | --host=<name> | --raw | --early]...\n", argv[0]);
        return 1;
    }
    const int fromX = std::atoi(argv[1]), fromY = std::atoi(argv[2]);
    const std::string folder = argv[3];
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        fail("no X display");
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    a = {atom("XdndAware"),     atom("XdndEnter"),      atom("XdndPosition"),    atom("XdndStatus"),
         atom("XdndLeave"),     atom("XdndDrop"),       atom("XdndFinished"),    atom("XdndSelection"),
         atom("XdndTypeList"),  atom("XdndActionCopy"), atom("XdndDirectSave0"), atom("text/plain"),
         atom("text/uri-list"), atom("text/x-moz-url")};
    trace += std::string("display ") + (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + "\n";
    trace += "enter " + std::to_string(a.enter) + ", position " + std::to_string(a.position) + ", leave " +
             std::to_string(a.leave) + ", drop " + std::to_string(a.drop) + "\n";
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (!xtest || !xtest->present)
        fail("the X server has no XTest");

    window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, Left, Top, Side, Side, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.aware, XCB_ATOM_ATOM, 32, 1, &XdndVersion);
    xcb_map_window(c, window);
    xcb_flush(c);
    bool mapped = false;
    while (!mapped) {
        xcb_generic_event_t* event = xcb_wait_for_event(c);
        if (!event)
            fail("the X connection broke");
        mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
        std::free(event);
    }

    // Press on the source, then over to the middle of this window in steps.
    const int toX = Left + Side / 2, toY = Top + Side / 2;
    fakeInput(XCB_MOTION_NOTIFY, 0, fromX, fromY);
    fakeInput(XCB_BUTTON_PRESS, 1);
    // As a user sees the drag begin before moving on: the source owns the drag's selection.
    waitOrFail([] { return XcbTest::selectionOwner(c, a.selection) != XCB_NONE; }, "the drag did not begin");
    constexpr int Steps = 20;
    for (int i = 1; i <= Steps; ++i) {
        fakeInput(XCB_MOTION_NOTIFY, 0, fromX + (toX - fromX) * i / Steps, fromY + (toY - fromY) * i / Steps);
        waitFor([] { return false; }, std::chrono::milliseconds(10));
    }
    waitOrFail([] { return drag.positions > 0; }, "no XdndPosition came");
    if (early) {
        // Over a place that is no folder: a request for the direct save while the pointer moves,
        // then the name taken away.
        xcb_convert_selection(c, window, a.selection, a.directSave, a.directSave, XCB_CURRENT_TIME);
        xcb_flush(c);
        waitOrFail([] { return drag.notified; }, "no answer to the request made while the drag moved");
        std::printf("early answer: %s\n",
                    drag.notify.property == XCB_NONE
                        ? "none"
                        : property(window, drag.notify.property, XCB_GET_PROPERTY_TYPE_ANY).c_str());
        drag.notified = false;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, drag.source, a.directSave, a.textPlain, 8, 0, "");
        xcb_flush(c);
    }
    // The source sends a position only once it has taken in the answer to the one before. The
    // button goes up after the pointer has moved to a place that no position named yet and the
    // source has told that place: the source knows by then that the drop is accepted here. A
    // move that came while the source still waited for an answer is made again, a pixel aside
    // (a move to where the pointer is already is no move).
    bool settled = false;
    for (int nudge = 0; !settled && nudge < 100; ++nudge) {
        int x = toX;
        while (x == pointerX || x == drag.lastX)
            ++x;
        const int answered = drag.positions;
        fakeInput(XCB_MOTION_NOTIFY, 0, x, toY);
        settled = waitFor(
            [&] { return drag.source && drag.positions > answered && drag.lastX == x && drag.lastY == toY; },
            std::chrono::milliseconds(200));
    }
    if (!settled)
        fail("the source sent no position after the last answer", 2);
    fakeInput(XCB_BUTTON_RELEASE, 1);
    waitOrFail([] { return drag.dropped; }, "no XdndDrop came");

    bool offered = false;
    for (const xcb_atom_t t : drag.types)
        offered = offered || t == a.directSave;
    bool link = false;
    for (const xcb_atom_t t : drag.types)
        link = link || t == a.uriList || t == a.mozUrl || t == a.textPlain;
    std::printf("offered: %s\nlink: %s\n", offered ? "yes" : "no", link ? "yes" : "no");
    if (!offered)
        fail("no direct save offered");
    xcb_atom_t nameType = 0;
    const std::string name = property(drag.source, a.directSave, a.textPlain, &nameType);
    std::printf("name: %s\n", nameType == a.textPlain ? name.c_str() : "(not text/plain)");
    if (name.empty() || nameType != a.textPlain)
        fail("no file name on the source window");

    // Where the file goes, then the request for it, stamped with the drop's time.
    const std::string uri = raw ? "file://" + host + folder + "/" + name : fileUri(folder + "/" + name, host);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, drag.source, a.directSave, a.textPlain, 8,
                        static_cast<std::uint32_t>(uri.size() + (nul ? 1 : 0)), uri.c_str());
    xcb_convert_selection(c, window, a.selection, a.directSave, a.directSave, drag.dropTime);
    xcb_flush(c);
    waitOrFail([] { return drag.notified; }, "no answer to the request");
    std::string answer = "none";
    if (drag.notify.property != XCB_NONE)
        answer = property(window, drag.notify.property, XCB_GET_PROPERTY_TYPE_ANY);
    std::printf("answer: %s\n", answer.c_str());
    bool saved = answer == "S";
    if (answer == "F") {
        // The target writes the file itself, from the data.
        const xcb_atom_t octetStream = atom("application/octet-stream"), into = atom("QUILLARY_TEST_DATA");
        drag.notified = false;
        xcb_convert_selection(c, window, a.selection, octetStream, into, drag.dropTime);
        xcb_flush(c);
        waitOrFail([] { return drag.notified; }, "no answer to the request for the data");
        const std::string data = drag.notify.property == XCB_NONE
                                     ? std::string()
                                     : property(window, drag.notify.property, XCB_GET_PROPERTY_TYPE_ANY);
        std::printf("data: %zu bytes, %s\n", data.size(), data.rfind("\x89PNG\r\n\x1A\n", 0) == 0 ? "PNG" : "no PNG");
        saved = !data.empty();
    }
    sendClientMessage(drag.source, a.finished, saved ? 1 : 0, saved ? a.actionCopy : 0, 0, 0);
    xcb_disconnect(c);
    return 0;
}
