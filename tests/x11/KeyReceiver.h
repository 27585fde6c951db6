#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include <xcb/xcb.h>

namespace lumbra {

class XcbConnection;

namespace test {

/// Another client that takes keys the way applications do, through a focused window of its own or
/// a passive grab on the root window, and counts the presses it receives.
class KeyReceiver final {
public:
    /// Nothing without a server.
    static std::unique_ptr<KeyReceiver> open();
    ~KeyReceiver();

    KeyReceiver(const KeyReceiver&) = delete;
    KeyReceiver& operator=(const KeyReceiver&) = delete;

    /// Maps a plain window and gives it the keyboard focus; false when the server has not
    /// confirmed both within \a deadline.
    bool focusWindow(std::chrono::milliseconds deadline);

    /// Grabs \a keycode with exactly \a modifiers on the root window; false when refused.
    bool grab(xcb_keycode_t keycode, std::uint16_t modifiers);

    /// Presses of \a keycode received so far, reading what has arrived without waiting.
    int presses(xcb_keycode_t keycode);

private:
    explicit KeyReceiver(std::unique_ptr<XcbConnection> connection);
    void readArrived();
    bool isFocused() const;

    std::unique_ptr<XcbConnection> m_connection;
    xcb_window_t m_window = XCB_NONE;
    bool m_mapped = false;
    std::map<xcb_keycode_t, int> m_presses;
};

} // namespace test
} // namespace lumbra
