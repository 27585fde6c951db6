#pragma once

#include "platform/WindowHints.h"
#include "platform/x11/RootPropertyWatch.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <xcb/xcb.h>

namespace lumbra {

/// Window-manager hints written over the toolkit's own X connection, so they reach the server
/// that shows the windows and in order with the toolkit's requests for the same window.
class X11WindowHints final : public WindowHints {
public:
    /// Nothing unless the running application shows its windows through X11.
    static std::unique_ptr<X11WindowHints> connect();
    /// \a connection is the toolkit's and stays its.
    explicit X11WindowHints(xcb_connection_t* connection);
    ~X11WindowHints() override;

    /// Adds the aspect fields to the window's WM_NORMAL_HINTS, keeping the toolkit's other fields.
    void keepAspectRatio(const QWindow& window, QSize aspect) override;
    /// Reads _NET_SUPPORTED, once _NET_SUPPORTING_WM_CHECK shows a manager that is alive.
    bool supports(State state) const override;
    void setState(const QWindow& window, State state, bool on) override;
    /// _NET_WM_FULLSCREEN_MONITORS with the Xinerama index of the screen's monitor.
    bool setFullScreenMonitor(const QWindow& window, const QScreen& screen) override;
    /// _NET_WM_DESKTOP: 0xFFFFFFFF, or the current desktop.
    void setOnAllWorkspaces(const QWindow& window, bool all) override;
    /// Raised whenever the window manager's stacking (_NET_CLIENT_LIST_STACKING) has another of
    /// the program's windows above it: the manager restacks for a change of focus after it
    /// announces the new active window, so no earlier moment is safe.
    void keepOnTop(const QWindow& window, bool on) override;
    /// WM_CLASS and WM_WINDOW_ROLE.
    void setIdentity(const QWindow& window, const QByteArray& instance, const QByteArray& className,
                     const QByteArray& role) override;

private:
    xcb_atom_t atom(const char* name) const;
    xcb_window_t rootOf(xcb_window_t window) const;
    bool managerSupports(xcb_window_t root, xcb_atom_t wanted) const;
    /// The window manager has taken the window in: WM_STATE is Normal or Iconic.
    bool isManaged(xcb_window_t window) const;
    std::optional<std::vector<std::uint32_t>> cardinals(xcb_window_t window, xcb_atom_t property,
                                                        xcb_atom_t type) const;
    void sendToManager(xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                       const std::array<std::uint32_t, 5>& data) const;

    void raiseCoveredKept();

    xcb_connection_t* m_connection;
    mutable std::unordered_map<std::string, xcb_atom_t> m_atoms;
    std::vector<QPointer<const QWindow>> m_kept;
    std::unique_ptr<RootPropertyWatch> m_stackingWatch; // while m_kept has windows
};

} // namespace lumbra
