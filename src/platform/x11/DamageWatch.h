#pragma once

#include <cstdint>
#include <memory>

#include <QRegion>

#include <xcb/damage.h>
#include <xcb/xfixes.h>

namespace lumbra {

class XcbConnection;

/// Collects where the screen changes: a damage object on the root window that gathers every
/// drawing into one region on the server and sends a single event when that region stops being
/// empty. The region is taken, and so emptied, with requestChanges().
class DamageWatch final {
public:
    /// Nothing when the server lacks DAMAGE 1.1 or XFIXES 2 (damage regions are XFIXES regions).
    static std::unique_ptr<DamageWatch> create(XcbConnection& connection);
    ~DamageWatch();

    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    /// True when \a event says that something was drawn since the region was last taken.
    bool notifies(const xcb_generic_event_t& event) const;

    /// Takes what changed since the last call and asks for it; the answer, to the request of the
    /// returned sequence number, is read with changedArea().
    unsigned int requestChanges();

    /// The area, on the root window, of the answer to requestChanges().
    static QRegion changedArea(const xcb_xfixes_fetch_region_reply_t& reply);

private:
    DamageWatch(XcbConnection& connection, xcb_damage_damage_t damage, xcb_xfixes_region_t region,
                std::uint8_t firstEvent);

    XcbConnection& m_connection;
    xcb_damage_damage_t m_damage;
    xcb_xfixes_region_t m_region;
    std::uint8_t m_notifyEvent;
};

} // namespace lumbra
