#pragma once

#include "platform/Backend.h"
#include "platform/sway/SwayVersion.h"

#include <functional>
#include <memory>
#include <optional>

#include <QString>

namespace lumbra {

/// Picks the backend for the displays from what the session says about itself. Gathering the
/// facts and deciding on them are apart, so that the decision can be tried on any session.
class BackendChoice final {
public:
    /// What the choice is made from.
    struct SessionFacts {
        QString sessionType;    ///< XDG_SESSION_TYPE
        QString waylandDisplay; ///< WAYLAND_DISPLAY
        QString x11Display;     ///< DISPLAY
        QString currentDesktop; ///< XDG_CURRENT_DESKTOP
        /// The session bus offers org.gnome.Mutter.ScreenCast, whose sessions can RecordVirtual.
        bool virtualScreenCast = false;
        /// SWAYSOCK; where the desktop says sway without it, the socket of this user's sway found
        /// in the runtime folder.
        QString swaySocket;
        /// What sway's IPC answered to get_version; nothing when it was not asked or did not answer.
        std::optional<SwayVersion> sway;
    };

    /// Connects to sway's IPC at a socket path; null when it cannot.
    using SwayConnector = std::function<std::unique_ptr<SwayIpc>(const QString& socket)>;

    BackendChoice() = delete;

    /// The facts of this process's session. The session bus is only asked on a Wayland session,
    /// where the answer counts; elsewhere virtualScreenCast stays false. Blocks for at most a few
    /// seconds while the bus answers; call it once the application object exists.
    static SessionFacts gatherFacts();
    /// Asks sway for its version through \a connect, on a Wayland session with a sway socket.
    static void askSway(SessionFacts& facts, const SwayConnector& connect);

    /// \a forced when given. Otherwise GNOME on a Wayland session whose compositor makes virtual
    /// monitors; sway where its IPC answered with 1.8 or later (an older one cannot remove what it
    /// makes); Unsupported on any other Wayland session, since monitors of its XWayland would
    /// reach no one; X11 when there is an X display; None without any display.
    static Backend decide(const SessionFacts& facts, std::optional<Backend> forced = std::nullopt);

    /// True when the facts tell of a Wayland session.
    static bool isWayland(const SessionFacts& facts);

    /// The desktop's own name for the user (the first entry of XDG_CURRENT_DESKTOP); empty when
    /// the session gives none.
    static QString desktopName(const SessionFacts& facts);
};

} // namespace lumbra
