#pragma once

#include "platform/InstanceClaim.h"
#include "platform/x11/XcbReply.h"

#include <chrono>
#include <deque>
#include <memory>

#include <QByteArray>

#include <xcb/xcb.h>

class QSocketNotifier;
class QTimer;

namespace lumbra {

class XcbConnection;

/// The claim as a manager selection of the X server, one per screen, the way window managers
/// hold theirs: the holder owns the selection with a small unmapped window, and the endpoint is a
/// UTF-8 property of that window. The server drops the selection when the window's connection
/// ends, however the holder ended.
///
/// Any client may set the selection's owner. Starts of this program never take it from a
/// holder, so whoever does is not one: the holder takes it back at once, and, should it be taken
/// again and again, at most once per retakePause. An owner that publishes an endpoint of this
/// user's is left alone: starts reach a running program through it.
class X11InstanceClaim final : public InstanceClaim {
public:
    /// The property on the owner window that holds the endpoint.
    static constexpr char endpointProperty[] = "_LUMBRA_ENDPOINT";
    /// The selection of screen \a screenNumber: "_LUMBRA_S0" for the first.
    static QByteArray selectionName(int screenNumber);
    static constexpr std::chrono::milliseconds retakePause{1000};

    /// Over a connection of its own, which it keeps for as long as the claim is held.
    explicit X11InstanceClaim(std::unique_ptr<XcbConnection> connection);
    ~X11InstanceClaim() override;

    X11InstanceClaim(const X11InstanceClaim&) = delete;
    X11InstanceClaim& operator=(const X11InstanceClaim&) = delete;

    Standing claim() override;
    Standing look() override;
    bool publish(const QString& endpoint) override;

private:
    xcb_window_t selectionOwner() const;
    // HeldByOther by \a owner, with what its window published.
    Standing heldBy(xcb_window_t owner) const;
    xcb_window_t makeWindow() const;
    // The server's time, read from the PropertyNotify of an empty append to \a window; the
    // selection is refused a time later than the server's and CurrentTime is not allowed.
    xcb_timestamp_t serverTime(xcb_window_t window) const;
    void readEvents();
    void refuse(const xcb_selection_request_event_t& request);
    // Sets the owner window as the selection's owner again, after another client took it.
    void retake();

    std::unique_ptr<XcbConnection> m_connection;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_endpoint = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    // The owner window once won.
    xcb_window_t m_window = XCB_WINDOW_NONE;
    std::unique_ptr<QSocketNotifier> m_events;
    // Events read while waiting for the server's time, for readEvents() to handle.
    mutable std::deque<XcbReply<xcb_generic_event_t>> m_held;
    std::unique_ptr<QTimer> m_retake;
    std::chrono::steady_clock::time_point m_lastRetake{};
};

} // namespace lumbra
