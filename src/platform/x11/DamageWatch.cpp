#include "platform/x11/DamageWatch.h"

#include "platform/x11/XcbConnection.h"

#include <xcb/xfixes.h>

namespace lumbra {

std::unique_ptr<DamageWatch> DamageWatch::create(XcbConnection& connection)
{
    xcb_connection_t* c = connection.get();
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!damage || !damage->present || !fixes || !fixes->present)
        return nullptr;
    // Each extension has to be told which version the client speaks before it is used.
    const XcbReply<xcb_xfixes_query_version_reply_t> fixesVersion(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
    const XcbReply<xcb_damage_query_version_reply_t> damageVersion(
        xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    if (!fixesVersion || fixesVersion->major_version < 2 || !damageVersion ||
        (damageVersion->major_version == 1 && damageVersion->minor_version < 1))
        return nullptr;

    const xcb_damage_damage_t object = xcb_generate_id(c);
    // Raw rectangles: the server reports every drawing as it happens and accumulates no region
    // that would have to be fetched or cleared.
    if (!connection.succeeded(
            xcb_damage_create_checked(c, object, connection.root(), XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES)))
        return nullptr;
    return std::unique_ptr<DamageWatch>(new DamageWatch(connection, object, damage->first_event));
}

DamageWatch::DamageWatch(XcbConnection& connection, xcb_damage_damage_t damage, std::uint8_t firstEvent)
    : m_connection(connection), m_damage(damage), m_notifyEvent(firstEvent + XCB_DAMAGE_NOTIFY)
{}

DamageWatch::~DamageWatch()
{
    if (m_connection.isAlive())
        xcb_damage_destroy(m_connection.get(), m_damage);
}

std::optional<QRect> DamageWatch::changedArea(const xcb_generic_event_t& event) const
{
    if ((event.response_type & 0x7F) != m_notifyEvent)
        return std::nullopt;
    const auto& notify = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
    if (notify.damage != m_damage)
        return std::nullopt;
    // The area is relative to the root window, whose origin is the screen's.
    return QRect(notify.area.x, notify.area.y, notify.area.width, notify.area.height);
}

} // namespace lumbra
