#include "platform/x11/ServerGrab.h"

#include "platform/x11/XcbConnection.h"

namespace lumbra {

ServerGrab::ServerGrab(const XcbConnection& connection) : m_connection(connection)
{
    xcb_grab_server(m_connection.get());
}

ServerGrab::~ServerGrab()
{
    xcb_ungrab_server(m_connection.get());
    // Sent now: the other clients wait until the server sees it.
    xcb_flush(m_connection.get());
}

} // namespace lumbra
