/*
 * Times the first mapping of a titled top-level window over its own X connection. Setup subscribes
 * to the root's children, so windows created from then on arrive as create events. The wait loop
 * follows each new child of the root for its own structure events, then compares the title when it
 * maps. A window found already mapped while being followed is handed back to the loop through
 * m_mappedEarly.
 */
#include "MapWatch.h"

#include <cstdlib>
#include <cstring>

#include <poll.h>

namespace lumbra {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return value;
}

} // namespace

std::unique_ptr<MapWatch> MapWatch::connect(std::string title)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect gives back a connection object even on failure, and that object must still be
    // disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    return std::unique_ptr<MapWatch>(new MapWatch(connection, root, std::move(title)));
}

MapWatch::MapWatch(xcb_connection_t* connection, xcb_window_t root, std::string title)
    : m_connection(connection), m_root(root), m_title(std::move(title))
{
    m_netWmName = atom(m_connection, "_NET_WM_NAME");
    m_utf8 = atom(m_connection, "UTF8_STRING");
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    // Requests sit in a local buffer; without the flush the subscription could reach the server
    // after the program's first windows exist.
    xcb_flush(m_connection);
}

MapWatch::~MapWatch()
{
    xcb_disconnect(m_connection);
}

void MapWatch::follow(xcb_window_t window)
{
    // The window is reparented by the window manager before it is mapped, so its own structure
    // events are what tell of the map, not the root's.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Selecting before querying leaves no gap: an earlier map shows in the attributes, a later one
    // arrives as an event.
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED && titled(window))
        m_mappedEarly = window;
    std::free(attributes);
}

bool MapWatch::titled(xcb_window_t window)
{
    for (const auto& [property, type] :
         {std::pair{m_netWmName, m_utf8},
          std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
        // The length counts 4-byte units, so up to 4096 bytes are read. A missing or differently
        // typed property yields an empty value, not a null reply.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr);
        if (!reply)
            continue;
        const std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                                xcb_get_property_value_length(reply));
        std::free(reply);
        if (value == m_title)
            return true;
    }
    return false;
}

std::optional<std::chrono::steady_clock::time_point>
MapWatch::waitForMap(std::chrono::steady_clock::time_point deadline)
{
    m_mappedEarly.reset();
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            // Taken before titled(), whose round trips would otherwise add to the measured time.
            const auto now = std::chrono::steady_clock::now();
            // The top bit marks events sent by another client: 147 & 0x7f is 19, a map notify.
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (created->parent == m_root)
                    follow(created->window);
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
                // The root's subscription reports maps too, with the root as event window; those
                // are skipped.
                if (mapped->event == mapped->window && titled(mapped->window)) {
                    std::free(event);
                    return now;
                }
            }
            std::free(event);
            if (m_mappedEarly)
                return std::chrono::steady_clock::now();
        }
        if (xcb_connection_has_error(m_connection))
            return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Truncated to whole milliseconds, so 0.4 ms left already counts as expired.
        if (left.count() <= 0)
            return std::nullopt;
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
}

} // namespace lumbra
