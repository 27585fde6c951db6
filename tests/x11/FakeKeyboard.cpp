/*
 * Types fake keys through XTest and reads the modifier state back from the server. Keysyms become
 * key codes through a symbol table tied to the object's own connection. send() only queues an
 * event, and press() ends with a round trip, so the server has processed the whole chord when it
 * returns.
 */
#include "FakeKeyboard.h"

#include "platform/x11/XcbConnection.h"

#include <xcb/xtest.h>

#include <vector>

namespace lumbra::test {

std::unique_ptr<FakeKeyboard> FakeKeyboard::open()
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(nullptr);
    if (!connection)
        return nullptr;
    // This reply belongs to xcb's extension cache and must not be freed, hence the plain pointer.
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection->get(), &xcb_test_id);
    if (!xtest || !xtest->present)
        return nullptr;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection->get());
    if (!symbols)
        return nullptr;
    return std::unique_ptr<FakeKeyboard>(new FakeKeyboard(std::move(connection), symbols));
}

FakeKeyboard::FakeKeyboard(std::unique_ptr<XcbConnection> connection, xcb_key_symbols_t* symbols)
    : m_connection(std::move(connection)), m_symbols(symbols)
{}

FakeKeyboard::~FakeKeyboard()
{
    // The connection is a member and closes after this body, so the table is freed while its
    // connection still exists.
    xcb_key_symbols_free(m_symbols);
}

xcb_keycode_t FakeKeyboard::keycodeOf(xcb_keysym_t keysym) const
{
    const XcbReply<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(m_symbols, keysym));
    return keycodes ? keycodes.get()[0] : XCB_NO_SYMBOL;
}

std::uint16_t FakeKeyboard::modifierOf(xcb_keysym_t keysym) const
{
    xcb_connection_t* c = m_connection->get();
    const XcbReply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    const xcb_keycode_t keycode = keycodeOf(keysym);
    if (!reply || keycode == XCB_NO_SYMBOL)
        return 0;
    const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply.get());
    // The map has eight rows of keycodes_per_modifier entries, one row per modifier bit, from
    // Shift up to Mod5. With 4 per row, index 9 lies in row 2 and gives 1 << 2 = 4, Control.
    for (int i = 0; i < 8 * reply->keycodes_per_modifier; ++i) {
        if (map[i] == keycode)
            return static_cast<std::uint16_t>(1u << (i / reply->keycodes_per_modifier));
    }
    return 0;
}

void FakeKeyboard::send(std::uint8_t type, xcb_keysym_t keysym)
{
    xcb_test_fake_input(m_connection->get(), type, keycodeOf(keysym), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void FakeKeyboard::press(std::initializer_list<xcb_keysym_t> held, xcb_keysym_t key)
{
    for (const xcb_keysym_t modifier : held)
        send(XCB_KEY_PRESS, modifier);
    send(XCB_KEY_PRESS, key);
    send(XCB_KEY_RELEASE, key);
    // Modifiers are released in reverse, so the first one held is the last let go.
    const std::vector<xcb_keysym_t> reversed(std::rbegin(held), std::rend(held));
    for (const xcb_keysym_t modifier : reversed)
        send(XCB_KEY_RELEASE, modifier);
    // A round trip: the server has taken every fake key before it answers.
    xcb_connection_t* c = m_connection->get();
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

std::uint16_t FakeKeyboard::modifierState() const
{
    xcb_connection_t* c = m_connection->get();
    const XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, m_connection->root()), nullptr));
    // The low eight bits are the key modifiers; the pointer buttons sit above them and are cut
    // off.
    return reply ? static_cast<std::uint16_t>(reply->mask & 0xFF) : 0;
}

} // namespace lumbra::test
