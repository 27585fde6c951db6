#include "platform/x11/DamageWatch.h"

#include "platform/x11/XcbConnection.h"

#include <algorithm>
#include <vector>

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

    const xcb_xfixes_region_t region = xcb_generate_id(c);
    if (!connection.succeeded(xcb_xfixes_create_region_checked(c, region, 0, nullptr)))
        return nullptr;
    const xcb_damage_damage_t object = xcb_generate_id(c);
    // Non-empty: however much is drawn, the server sends one event until the region is taken,
    // so a busy screen costs one event and one answer per frame rather than one per drawing.
    if (!connection.succeeded(
            xcb_damage_create_checked(c, object, connection.root(), XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY))) {
        xcb_xfixes_destroy_region(c, region);
        return nullptr;
    }
    return std::unique_ptr<DamageWatch>(new DamageWatch(connection, object, region, damage->first_event));
}

DamageWatch::DamageWatch(XcbConnection& connection, xcb_damage_damage_t damage, xcb_xfixes_region_t region,
                         std::uint8_t firstEvent)
    : m_connection(connection), m_damage(damage), m_region(region),
      m_notifyEvent(firstEvent + XCB_DAMAGE_NOTIFY)
{}

DamageWatch::~DamageWatch()
{
    if (!m_connection.isAlive())
        return;
    xcb_damage_destroy(m_connection.get(), m_damage);
    xcb_xfixes_destroy_region(m_connection.get(), m_region);
}

bool DamageWatch::notifies(const xcb_generic_event_t& event) const
{
    if ((event.response_type & 0x7F) != m_notifyEvent)
        return false;
    return reinterpret_cast<const xcb_damage_notify_event_t&>(event).damage == m_damage;
}

unsigned int DamageWatch::requestChanges()
{
    xcb_connection_t* c = m_connection.get();
    // Moving the damage into our region empties it, which re-arms the event for the next drawing.
    xcb_damage_subtract(c, m_damage, XCB_NONE, m_region);
    return xcb_xfixes_fetch_region(c, m_region).sequence;
}

QRegion DamageWatch::changedArea(const xcb_xfixes_fetch_region_reply_t& reply)
{
    const xcb_rectangle_t* rects = xcb_xfixes_fetch_region_rectangles(&reply);
    const int count = xcb_xfixes_fetch_region_rectangles_length(&reply);
    std::vector<QRect> banded;
    banded.reserve(std::size_t(std::max(count, 0)));
    // The rectangles are relative to the root window, whose origin is the screen's.
    for (int i = 0; i < count; ++i)
        banded.emplace_back(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    // The server keeps regions sorted and banded as QRegion does, so they are taken as they are.
    QRegion area;
    area.setRects(banded.data(), int(banded.size()));
    return area;
}

} // namespace lumbra
