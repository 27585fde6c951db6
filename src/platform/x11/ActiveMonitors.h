#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QRect>

#include <xcb/randr.h>

namespace lumbra {

class XcbConnection;

/// The active RandR monitors at one moment, each known by the atom of its name.
class ActiveMonitors final {
public:
    struct Monitor {
        std::uint32_t atom = 0;
        QRect geometry;
    };

    /// True when the server speaks RandR 1.5, which has monitors.
    static bool supported(const XcbConnection& connection);

    /// Asks for the monitors; the answer is read with fromReply.
    static xcb_randr_get_monitors_cookie_t request(const XcbConnection& connection);
    /// Nothing when the request failed.
    static std::optional<ActiveMonitors> fromReply(const xcb_randr_get_monitors_reply_t* reply);
    /// Asks and waits.
    static std::optional<ActiveMonitors> query(const XcbConnection& connection);

    const std::vector<Monitor>& all() const { return m_monitors; }
    /// The geometry of the monitor named by \a atom; nothing when there is none.
    std::optional<QRect> geometryOf(std::uint32_t atom) const;

private:
    std::vector<Monitor> m_monitors;
};

} // namespace lumbra
