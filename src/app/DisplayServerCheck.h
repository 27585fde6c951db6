#pragma once

#include <optional>

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

namespace lumbra {

/// Whether Qt can have a platform for windows before the application object is made: without
/// one, making it aborts the program.
class DisplayServerCheck final {
    Q_DECLARE_TR_FUNCTIONS(DisplayServerCheck)

public:
    DisplayServerCheck() = delete;

    /// Why no window can be shown, as one line; nothing when \a display ($DISPLAY) or \a wayland
    /// ($WAYLAND_DISPLAY) names a display server or the user chose Qt's platform, in \a platform
    /// ($QT_QPA_PLATFORM) or with -platform among \a arguments.
    static std::optional<QString> problem(const QByteArray& display, const QByteArray& wayland,
                                          const QByteArray& platform, const QStringList& arguments);

    /// problem() of this process's environment and \a arguments.
    static std::optional<QString> problem(const QStringList& arguments);
};

} // namespace lumbra
