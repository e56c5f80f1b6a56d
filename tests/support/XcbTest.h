#pragma once
// What the test programs that speak X themselves share (xcb): the drag sources and drop targets
// of the drag-and-drop protocols, the watch on a window's drag answers and the test's hand on
// the display. Atoms, properties, selections, client messages, and the event loop of a
// program that waits for an answer.
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>

namespace XcbTest {

// A reply of the server, which the caller frees.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The atom of name, made when the server has none of it yet; XCB_NONE without an answer.
inline xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
}

// The bytes of the property name of a window (the first 256 KiB), when it is of type
// (XCB_GET_PROPERTY_TYPE_ANY: of any); empty when it has none. *actualType gets the type it
// has.
inline std::string property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                            xcb_atom_t type = XCB_GET_PROPERTY_TYPE_ANY, xcb_atom_t* actualType = nullptr)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 65536), nullptr), &std::free);
    if (!reply)
        return {};
    if (actualType)
        *actualType = reply->type;
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// The window that owns the selection; XCB_NONE when none does (no drag runs, for the drag's).
inline xcb_window_t selectionOwner(xcb_connection_t* c, xcb_atom_t selection)
{
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
    return owner ? owner->owner : XCB_NONE;
}

// Sends window to a client message of type with five 32-bit words, as the drag-and-drop
// protocols' messages are (the first word names the sender's window), and flushes it.
inline void sendClientMessage(xcb_connection_t* c, xcb_window_t to, xcb_atom_t type,
                              const std::array<std::uint32_t, 5>& data)
{
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = to;
    m.type = type;
    std::copy(data.begin(), data.end(), m.data.data32);
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(c);
}

// Gives every event that comes to handle until done() holds, looking at done() after each
// batch of events and at least every 50 ms. True once it holds; false when the time ran out
// first or the connection broke (xcb_connection_has_error tells which).
inline bool handleEventsUntil(xcb_connection_t* c, const std::function<void(xcb_generic_event_t*)>& handle,
                              const std::function<bool()>& done, std::chrono::steady_clock::duration time)
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            handle(event);
            std::free(event);
        }
        if (done())
            return true;
        if (xcb_connection_has_error(c))
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 50)));
    }
}

} // namespace XcbTest
