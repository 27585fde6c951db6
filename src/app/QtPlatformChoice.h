#pragma once

#include <optional>

#include <QByteArray>

namespace lumbra {

/// Chooses Qt's platform for the program's own windows before the application object is made.
/// Previews are placed, tiled, linked and put in full screen by setting window positions, which
/// native Wayland clients cannot do; as X11 clients (XWayland on a Wayland desktop) they can.
class QtPlatformChoice final {
public:
    QtPlatformChoice() = delete;

    /// "xcb" when there is an X display (\a display, as in $DISPLAY) and the user has not chosen a
    /// platform (\a userChoice, as in $QT_QPA_PLATFORM); nothing otherwise, leaving Qt's own choice.
    static std::optional<QByteArray> platformFor(const QByteArray& display, const QByteArray& userChoice);

    /// platformFor() of this process's environment, put into QT_QPA_PLATFORM.
    static void apply();
};

} // namespace lumbra
