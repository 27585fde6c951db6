#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QRect>

#include <xcb/damage.h>

namespace lumbra {

class XcbConnection;

/// Reports where the screen changes: a damage object on the root window that sends one event
/// for each drawing, with its rectangle, and keeps nothing on the server.
class DamageWatch final {
public:
    /// Nothing when the server lacks DAMAGE 1.1 or XFIXES 2 (damage regions are XFIXES regions).
    static std::unique_ptr<DamageWatch> create(XcbConnection& connection);
    ~DamageWatch();

    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    /// The area, on the root window, that \a event reports changed; nothing for any other event.
    std::optional<QRect> changedArea(const xcb_generic_event_t& event) const;

private:
    DamageWatch(XcbConnection& connection, xcb_damage_damage_t damage, std::uint8_t firstEvent);

    XcbConnection& m_connection;
    xcb_damage_damage_t m_damage;
    std::uint8_t m_notifyEvent;
};

} // namespace lumbra
