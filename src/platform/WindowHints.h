#pragma once

#include <QByteArray>
#include <QScreen>
#include <QSize>
#include <QWindow>

namespace lumbra {

/// Hints to the window manager that the toolkit has no call for.
class WindowHints {
public:
    /// Window states a window manager keeps for a window.
    enum class State { Above, FullScreen, SkipTaskbar, SkipPager, Sticky };

    virtual ~WindowHints() = default;

    /// Asks the window manager to keep \a window's width to height at \a aspect while it resizes
    /// the window for the user. The toolkit rewrites its hints when the program itself changes the
    /// window's geometry or size limits, so this holds until then; call it as a resize begins.
    virtual void keepAspectRatio(const QWindow& window, QSize aspect) = 0;

    /// True when a window manager runs and says it handles \a state.
    virtual bool supports(State state) const = 0;
    /// Adds or removes \a state: asked of the window manager while it manages \a window, else
    /// written into the window's own list, which the manager reads when the window is shown.
    virtual void setState(const QWindow& window, State state, bool on) = 0;
    /// Asks the window manager to show \a window's full screen on the monitor of \a screen.
    /// False where it has no such request; the window then has to be on that monitor first.
    virtual bool setFullScreenMonitor(const QWindow& window, const QScreen& screen) = 0;
    /// Shows \a window on every workspace, or on the current one only.
    virtual void setOnAllWorkspaces(const QWindow& window, bool all) = 0;
    /// While \a on, puts \a window back on top of the windows of its layer each time another
    /// window becomes the active one. A window manager lets a full-screen window that is not
    /// active fall back among the others, where the newly active window covers it.
    virtual void keepOnTop(const QWindow& window, bool on) = 0;
    /// Names \a window for the window manager's rules: its instance and class, and its role.
    virtual void setIdentity(const QWindow& window, const QByteArray& instance, const QByteArray& className,
                             const QByteArray& role) = 0;
};

} // namespace lumbra
