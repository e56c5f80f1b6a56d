// A drag source of X's drag-and-drop protocol (XDND), as another program's drag is one, that
// needs no pointer: it offers one file URI (type text/uri-list) to a window, at a point of the
// screen, drops it there and waits for the target to finish the drop; with --bytes-as it
// offers the bytes of the file the URI names instead, as data of the type given. It prints,
// one line each:
//
//   status: accept|refuse    the target's answer to the position
//   finished: accepted|refused <ms>   XdndFinished came, <ms> milliseconds after the drop
//
// Exit status 0 once the drop has finished, 1 for a drag that went wrong, 2 when the target did
// not finish the drop within the time given (a target that holds the drop: a dialog it shows
// from inside the drop waits for the user).
//
//   xdnd_source <window> <x> <y> <uri> <seconds> [--bytes-as=<type>]
#include "support/XcbTest.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t XdndVersion = 5;

xcb_connection_t* c = nullptr;
xcb_window_t own = 0;

xcb_atom_t atom(const char* name)
{
    return XcbTest::atom(c, name);
}

struct {
    xcb_atom_t enter, position, status, drop, finished, selection, actionCopy, uriList, targets;
} a;

[[noreturn]] void fail(const char* what, int status = 1)
{
    std::printf("error: %s\n", what);
    std::fflush(stdout);
    std::exit(status);
}

void send(xcb_window_t to, xcb_atom_t type, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4)
{
    XcbTest::sendClientMessage(c, to, type, {own, d1, d2, d3, d4});
}

// The server's time now: the stamp of a change to a property of our own window.
xcb_timestamp_t serverTime()
{
    const xcb_atom_t stamp = atom("QUILLARY_TEST_TIME");
    xcb_change_property(c, XCB_PROP_MODE_APPEND, own, stamp, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
    for (;;) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_wait_for_event(c), &std::free);
        if (!event)
            fail("the X connection broke");
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
            return reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
    }
}

std::string uri;
// With --bytes-as: the type offered, and the bytes it holds.
xcb_atom_t dataType = XCB_NONE;
std::string bytes;
bool accepted = false, statusCame = false, finished = false, finishedAccepted = false;

// Answers a request for the drag's data: the URI as text/uri-list, or the list of types.
void answer(const xcb_selection_request_event_t& request)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = request.property == XCB_NONE ? request.target : request.property;
    const xcb_atom_t offered = dataType != XCB_NONE ? dataType : a.uriList;
    if (request.target == offered) {
        const std::string text = dataType != XCB_NONE ? bytes : uri + "\r\n";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, notify.property, offered, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
    } else if (request.target == a.targets) {
        const xcb_atom_t types[] = {a.targets, offered};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, notify.property, XCB_ATOM_ATOM, 32, 2, types);
    } else {
        notify.property = XCB_NONE;
    }
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
}

void handle(xcb_generic_event_t* event)
{
    const int type = event->response_type & 0x7F;
    if (type == XCB_SELECTION_REQUEST) {
        answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        return;
    }
    if (type != XCB_CLIENT_MESSAGE)
        return;
    const auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (m->type == a.status) {
        statusCame = true;
        accepted = (m->data.data32[1] & 1) != 0;
    } else if (m->type == a.finished) {
        finished = true;
        finishedAccepted = (m->data.data32[1] & 1) != 0;
    }
}

bool waitFor(const std::function<bool()>& done, Clock::duration time)
{
    if (XcbTest::handleEventsUntil(c, handle, done, time))
        return true;
    if (xcb_connection_has_error(c))
        fail("the X connection broke");
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string bytesAs = "--bytes-as=";
    if (argc != 6 && !(argc == 7 && std::string(argv[6]).rfind(bytesAs, 0) == 0)) {
        std::fprintf(stderr, "usage: %s <window> <x> <y> <uri> <seconds> [--bytes-as=<type>]\n", argv[0]);
        return 1;
    }
    const auto target = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 10));
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    uri = argv[4];
    const auto time = std::chrono::seconds(std::atoi(argv[5]));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        fail("no X display");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    a = {atom("XdndEnter"),     atom("XdndPosition"),   atom("XdndStatus"),    atom("XdndDrop"), atom("XdndFinished"),
         atom("XdndSelection"), atom("XdndActionCopy"), atom("text/uri-list"), atom("TARGETS")};
    if (argc == 7) {
        const std::string type = std::string(argv[6]).substr(bytesAs.size());
        dataType = atom(type.c_str());
        const std::string prefix = "file://";
        std::ifstream file(uri.rfind(prefix, 0) == 0 ? uri.substr(prefix.size()) : uri, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (bytes.empty())
            fail("no bytes to offer");
    }

    // An unmapped window of our own that owns the drag's selection and takes the answers.
    own = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, own, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    const xcb_timestamp_t start = serverTime();
    xcb_set_selection_owner(c, own, a.selection, start);

    send(target, a.enter, XdndVersion << 24, dataType != XCB_NONE ? dataType : a.uriList, 0, 0);
    send(target, a.position, 0, static_cast<std::uint32_t>((x << 16) | (y & 0xFFFF)), start, a.actionCopy);
    if (!waitFor([] { return statusCame; }, time))
        fail("no XdndStatus came", 2);
    std::printf("status: %s\n", accepted ? "accept" : "refuse");
    if (!accepted)
        fail("the target refused the drag");

    send(target, a.drop, 0, serverTime(), 0, 0);
    const auto dropped = Clock::now();
    if (!waitFor([] { return finished; }, time))
        fail("no XdndFinished came", 2);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - dropped).count();
    std::printf("finished: %s %lld\n", finishedAccepted ? "accepted" : "refused", static_cast<long long>(ms));
    xcb_disconnect(c);
    return 0;
}
