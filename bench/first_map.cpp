// Starts a program on the display of $DISPLAY and stops it the moment its first window is
// mapped: the processor time it had used until then (user and system, all of its threads), the
// wall time, and what the window carries as its icon for the desktop (_NET_WM_ICON: the bytes
// sent to the X server, and how many images they hold).
//
//   first_map [--timeout=SECONDS] PROGRAM [ARGUMENT ...]
//
// prints one line:
//   cpu_ms=… user_ms=… system_ms=… wall_ms=… icon_bytes=… icon_images=… icon_sides=16,32,…
// and ends with status 1 when the program ended, or the timeout (30 s) passed, before any window
// of it was mapped. compare_first_window.sh runs it for Quillary and for a minimal Qt program in
// turn. The display should show nothing else: the first top-level window mapped after the start
// counts as the program's. The program is stopped (SIGSTOP) on the map's notice, before the
// figures are read, and killed after.
#include "BenchOptions.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
}

// The window's _NET_WM_ICON as 32-bit words: per image its width, its height and its pixels.
std::vector<std::uint32_t> windowIcon(xcb_connection_t* c, xcb_window_t window)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, atom(c, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 1u << 26), nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {words, words + xcb_get_property_value_length(reply.get()) / 4};
}

double milliseconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    int timeoutSeconds = 30;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string_view arg = argv[first];
        if (!BenchOptions::option(arg, "--timeout=").empty())
            timeoutSeconds = std::atoi(argv[first] + std::strlen("--timeout="));
        else
            break;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: first_map [--timeout=SECONDS] PROGRAM [ARGUMENT ...]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "first_map: cannot reach the display %s\n", std::getenv("DISPLAY"));
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &events);
    // The server has taken the mask before the program starts: no map is missed.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        ::execvp(argv[first], argv + first);
        std::fprintf(stderr, "first_map: cannot start %s\n", argv[first]);
        ::_exit(127);
    }

    xcb_window_t mapped = XCB_NONE;
    const auto deadline = start + std::chrono::seconds(timeoutSeconds);
    while (mapped == XCB_NONE && std::chrono::steady_clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && mapped == XCB_NONE) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (map->event == root) {
                    ::kill(child, SIGSTOP);
                    mapped = map->window;
                }
            }
            std::free(event);
        }
        if (mapped != XCB_NONE || xcb_connection_has_error(c))
            break;
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "first_map: %s ended before it mapped a window\n", argv[first]);
            return 1;
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, 20);
    }
    const auto end = std::chrono::steady_clock::now();
    std::vector<std::uint32_t> icon;
    if (mapped != XCB_NONE)
        icon = windowIcon(c, mapped);
    ::kill(child, SIGKILL);
    ::kill(child, SIGCONT);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    xcb_disconnect(c);
    if (mapped == XCB_NONE) {
        std::fprintf(stderr, "first_map: %s mapped no window within %d s\n", argv[first], timeoutSeconds);
        return 1;
    }

    std::string sides;
    std::size_t images = 0;
    for (std::size_t at = 0; at + 2 <= icon.size();) {
        const std::uint64_t pixels = std::uint64_t{icon[at]} * icon[at + 1];
        if (images)
            sides += ',';
        sides += std::to_string(icon[at]);
        ++images;
        at += 2 + static_cast<std::size_t>(pixels);
    }
    std::printf("cpu_ms=%.2f user_ms=%.2f system_ms=%.2f wall_ms=%.2f icon_bytes=%zu icon_images=%zu icon_sides=%s\n",
                milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime), milliseconds(usage.ru_utime),
                milliseconds(usage.ru_stime), std::chrono::duration<double, std::milli>(end - start).count(),
                icon.size() * 4, images, sides.empty() ? "-" : sides.c_str());
    return 0;
}
