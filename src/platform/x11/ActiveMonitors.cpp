/*
 * Takes a snapshot of the server's monitors as name atoms with rectangles, which later lookups
 * search without another round trip. A caller can send the request and convert the reply itself,
 * doing other work in between, or let query do both and block for the answer.
 */
#include "platform/x11/ActiveMonitors.h"

#include "platform/x11/XcbConnection.h"

#include <algorithm>

namespace lumbra {

bool ActiveMonitors::supported(const XcbConnection& connection)
{
    xcb_connection_t* c = connection.get();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (!extension || !extension->present)
        return false;
    // This exchange also tells the server which RandR version the client speaks.
    const XcbReply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    // 1.4 fails; 1.5 and 2.0 pass.
    return version && (version->major_version > 1 || version->minor_version >= 5);
}

xcb_randr_get_monitors_cookie_t ActiveMonitors::request(const XcbConnection& connection)
{
    // The 1 limits the answer to active monitors.
    return xcb_randr_get_monitors(connection.get(), connection.root(), 1);
}

std::optional<ActiveMonitors> ActiveMonitors::fromReply(const xcb_randr_get_monitors_reply_t* reply)
{
    // A failed request gives nothing, whereas a reply without monitors gives an empty list, so the
    // two stay distinct.
    if (!reply)
        return std::nullopt;
    ActiveMonitors monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it))
        monitors.m_monitors.push_back(
            {it.data->name, QRect(it.data->x, it.data->y, it.data->width, it.data->height)});
    return monitors;
}

std::optional<ActiveMonitors> ActiveMonitors::query(const XcbConnection& connection)
{
    const XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(connection.get(), request(connection), nullptr));
    return fromReply(reply.get());
}

std::optional<QRect> ActiveMonitors::geometryOf(std::uint32_t atom) const
{
    const auto it =
        std::find_if(m_monitors.begin(), m_monitors.end(), [&](const Monitor& m) { return m.atom == atom; });
    return it == m_monitors.end() ? std::nullopt : std::optional(it->geometry);
}

} // namespace lumbra
