#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <QRgb>

#include <xcb/damage.h>

namespace lumbra {
class XcbConnection;
}

namespace lumbra::bench {

/// Watches what another client paints in one of its windows: a damage object on the window,
/// emptied after each report, so each report is one put of pixels to the screen.
class PaintWatch final {
public:
    /// Nothing when the window is gone or the server lacks DAMAGE.
    static std::unique_ptr<PaintWatch> create(xcb_window_t window);
    ~PaintWatch();

    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    /// Counts the paints over \a duration; blocks meanwhile.
    int countFor(std::chrono::duration<double> duration);
    /// Waits up to \a timeout for a paint after which the window's centre shows \a colour; the
    /// moment of that paint, or nothing.
    std::optional<std::chrono::steady_clock::time_point> waitForColour(QRgb colour,
                                                                       std::chrono::milliseconds timeout);

private:
    PaintWatch(std::unique_ptr<XcbConnection> connection, xcb_window_t window, xcb_damage_damage_t damage,
               std::uint8_t notifyEvent);
    // Paints reported until \a deadline, at least one unless the deadline passed.
    int drain(std::chrono::steady_clock::time_point deadline);
    std::optional<QRgb> centre();

    std::unique_ptr<XcbConnection> m_connection;
    xcb_window_t m_window;
    xcb_damage_damage_t m_damage;
    std::uint8_t m_notifyEvent;
};

} // namespace lumbra::bench
