#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

namespace lumbra {

/// Whether Qt can have a platform for the program's windows before the application object is
/// made: without one, making it aborts the program. The windows are X11 windows (XWayland on a
/// Wayland desktop), so an X display is needed unless the user chose Qt's platform.
class DisplayServerCheck final {
    Q_DECLARE_TR_FUNCTIONS(DisplayServerCheck)

public:
    DisplayServerCheck() = delete;

    /// Why no window can be shown, as one sentence that says what is needed; nothing when \a display
    /// ($DISPLAY) names an X display or the user chose Qt's platform, in \a platform
    /// ($QT_QPA_PLATFORM) or with -platform among \a arguments. \a wayland ($WAYLAND_DISPLAY) and
    /// \a swaySocket ($SWAYSOCK) only change the words.
    static std::optional<QString> problem(const QByteArray& display, const QByteArray& wayland,
                                          const QByteArray& platform, const QStringList& arguments,
                                          const QByteArray& swaySocket = {});

    /// problem() of this process's environment and \a arguments.
    static std::optional<QString> problem(const QStringList& arguments);

    /// Why Qt's X11 platform would find no display, as one sentence: when \a platform
    /// ($QT_QPA_PLATFORM, as QtPlatformChoice left it) is xcb, no -platform or -display among
    /// \a arguments makes Qt look elsewhere, and \a answers (asked only then) says that the X server
    /// in \a display ($DISPLAY) takes no connection. Nothing otherwise.
    static std::optional<QString> unanswered(const QByteArray& display, const QByteArray& platform,
                                             const QStringList& arguments,
                                             const std::function<bool()>& answers);
};

} // namespace lumbra
