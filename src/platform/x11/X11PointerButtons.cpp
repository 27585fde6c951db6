/*
 * Asks the X server for the pointer state anew at each call and waits for the answer; the
 * connection is opened once and closed with the object.
 */
#include "platform/x11/X11PointerButtons.h"

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

namespace lumbra {

std::unique_ptr<X11PointerButtons> X11PointerButtons::connect()
{
    auto connection = XcbConnection::open(nullptr);
    if (!connection)
        return nullptr;
    return std::make_unique<X11PointerButtons>(std::move(connection));
}

X11PointerButtons::X11PointerButtons(std::unique_ptr<XcbConnection> connection)
    : m_connection(std::move(connection))
{}

X11PointerButtons::~X11PointerButtons() = default;

bool X11PointerButtons::leftButtonDown()
{
    xcb_connection_t* c = m_connection->get();
    const XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, m_connection->root()), nullptr));
    // The mask carries modifier keys as well as buttons, so button 1's bit is tested alone.
    return reply && (reply->mask & XCB_BUTTON_MASK_1) != 0;
}

} // namespace lumbra
