/*
 * Opens and owns an X connection together with the screen its display name selects. An object is
 * made only once both are found, so the accessors need no test for null. Interning and checking a
 * request each wait for the server.
 */
#include "platform/x11/XcbConnection.h"

#include "model/LogCategories.h"

namespace lumbra {

std::unique_ptr<XcbConnection> XcbConnection::open(const char* displayName)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName, &screenNumber);
    // xcb_connect never returns null; a failed connection still has to be disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The name ":0.1" selects screen 1, so the iterator steps once. If it runs out, the server has
    // no such screen, and the connection is closed by hand because no object owns it yet.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XcbConnection>(new XcbConnection(connection, it.data, screenNumber));
}

XcbConnection::XcbConnection(xcb_connection_t* connection, xcb_screen_t* screen, int screenNumber)
    : m_connection(connection), m_screen(screen), m_screenNumber(screenNumber)
{}

XcbConnection::~XcbConnection()
{
    // The screen data belongs to the connection, so pointers from screen() end here too.
    xcb_disconnect(m_connection);
}

bool XcbConnection::isAlive() const
{
    return xcb_connection_has_error(m_connection) == 0;
}

xcb_atom_t XcbConnection::intern(const QByteArray& name) const
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()), name.constData()),
        nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

bool XcbConnection::succeeded(xcb_void_cookie_t cookie) const
{
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
    // Refusals are expected and handled by the caller; they are worth a line when looking for why.
    if (error)
        qCDebug(lcX11) << "X request" << error->major_code << "/" << error->minor_code << "failed with error"
                       << error->error_code << "on resource" << Qt::hex << error->resource_id;
    // The check also yields no error when the connection breaks while waiting, so it must still be
    // alive to count as success.
    return !error && isAlive();
}

} // namespace lumbra
