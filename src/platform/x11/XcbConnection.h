#pragma once

#include "platform/x11/XcbReply.h"

#include <cstdint>
#include <memory>

#include <QByteArray>

#include <xcb/xcb.h>

namespace lumbra {

/// A connection of our own to an X server, closed with this object.
class XcbConnection final {
public:
    /// Connects to \a displayName (nullptr: $DISPLAY); nothing when no server answers.
    static std::unique_ptr<XcbConnection> open(const char* displayName);
    ~XcbConnection();

    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return m_connection; }
    xcb_screen_t* screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen->root; }
    /// The number of screen() on its server, as the display name gave it.
    int screenNumber() const { return m_screenNumber; }

    /// False once the server has closed the connection, after which every request is lost.
    bool isAlive() const;

    /// The atom named \a name, created when missing; XCB_ATOM_NONE when the server fails.
    xcb_atom_t intern(const QByteArray& name) const;

    /// Waits for \a cookie of a checked request: true when the server accepted the request.
    bool succeeded(xcb_void_cookie_t cookie) const;

private:
    XcbConnection(xcb_connection_t* connection, xcb_screen_t* screen, int screenNumber);

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen;
    int m_screenNumber;
};

} // namespace lumbra
