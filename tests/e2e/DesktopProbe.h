#pragma once

#include <chrono>

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace lumbra::test {

/// Looks at and drives the test session's desktop the way a user's tools would: xdotool for
/// windows, the pointer and the keyboard (XTest), xwininfo for geometry, ImageMagick for pictures.
class DesktopProbe final {
public:
    /// Runs xdotool with \a arguments; its trimmed output, empty when it failed.
    static QString xdotool(const QStringList& arguments);
    /// The visible windows whose title matches the regular expression \a title.
    static QStringList visibleWindows(const QString& title);
    /// The first of them, or empty.
    static QString visibleWindow(const QString& title);
    /// The first of them once there is one, or empty after \a timeout.
    static QString waitForWindow(const QString& title, std::chrono::milliseconds timeout);
    static QString activeWindow();
    static bool isViewable(const QString& window);
    /// The window's property \a name as xprop prints it, say `WM_CLASS(STRING) = "a", "b"`.
    static QString property(const QString& window, const QString& name);
    /// The window's top-left corner on the screen, as xdotool reports it.
    static QPoint positionOf(const QString& window);
    /// The window's own area (without the window manager's frame) on the screen.
    static QRect clientArea(const QString& window);
    /// Clicks the left button at \a point on the screen.
    static void clickAt(QPoint point);
    /// Presses \a keys (xdotool syntax) in whatever window has the focus.
    static void key(const QString& keys);
    /// Saves a picture of \a window to \a path; false when that failed.
    static bool saveShot(const QString& window, const QString& path);
};

} // namespace lumbra::test
