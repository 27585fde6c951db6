#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace lumbra {

class XcbConnection;

namespace test {

/// Presses keys as if typed, through XTest, over a connection of its own: the server takes the
/// presses as coming from the keyboard, so grabs and focus decide who gets them.
class FakeKeyboard final {
public:
    /// Nothing without a server or without XTest.
    static std::unique_ptr<FakeKeyboard> open();
    ~FakeKeyboard();

    FakeKeyboard(const FakeKeyboard&) = delete;
    FakeKeyboard& operator=(const FakeKeyboard&) = delete;

    /// The first key code that gives \a keysym; 0 when none does.
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym) const;

    /// The modifier bit that \a keysym's key sets in the server's modifier map; 0 when none.
    std::uint16_t modifierOf(xcb_keysym_t keysym) const;

    /// Holds down \a held in order, presses and releases \a key, then lets go of \a held.
    void press(std::initializer_list<xcb_keysym_t> held, xcb_keysym_t key);

    /// The key modifiers now in effect, lit locks included.
    std::uint16_t modifierState() const;

private:
    FakeKeyboard(std::unique_ptr<XcbConnection> connection, xcb_key_symbols_t* symbols);
    void send(std::uint8_t type, xcb_keysym_t keysym);

    std::unique_ptr<XcbConnection> m_connection;
    xcb_key_symbols_t* m_symbols;
};

} // namespace test
} // namespace lumbra
