#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <xcb/xcb.h>

namespace lumbra {

// Hears every top-level window the X server creates and tells when one with a given title is
// mapped. Made before the program starts, so no window of it is missed.
class MapWatch final {
public:
    // Nothing when the X server of $DISPLAY cannot be reached.
    static std::unique_ptr<MapWatch> connect(std::string title);
    ~MapWatch();

    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    // The moment a window of the title was mapped, or nothing once \a deadline passes.
    std::optional<std::chrono::steady_clock::time_point>
    waitForMap(std::chrono::steady_clock::time_point deadline);

private:
    MapWatch(xcb_connection_t* connection, xcb_window_t root, std::string title);
    void follow(xcb_window_t window);
    bool titled(xcb_window_t window);

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    std::string m_title;
    xcb_atom_t m_netWmName = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    // A window already mapped when it was followed; its map event was missed.
    std::optional<xcb_window_t> m_mappedEarly;
};

} // namespace lumbra
