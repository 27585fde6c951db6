#pragma once

#include <optional>

#include <QProcessEnvironment>
#include <QString>

namespace lumbra::bench {

/// How long a program takes from exec to its main window on the screen: the time until the X
/// server reports the map of the window titled as Lumbra's main window (tools/startup-timing's
/// MapWatch, which the bare reference window is titled for as well).
class StartupTimer final {
public:
    /// Milliseconds; nothing when no window came within a while. The program is ended after.
    static std::optional<double> measure(const QString& program, const QProcessEnvironment& environment);
};

} // namespace lumbra::bench
