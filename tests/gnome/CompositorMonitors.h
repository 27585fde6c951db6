#pragma once

#include "model/Result.h"

#include <optional>
#include <vector>

#include <QDBusConnection>
#include <QString>

namespace lumbra::test {

/// One monitor as mutter's DisplayConfig describes it.
struct CompositorMonitor {
    struct Mode {
        QString id; ///< as mutter names it: "1920x1080@60.000"
        int width = 0;
        int height = 0;
        double refreshRate = 0;
        bool current = false;
    };

    QString connector;
    QString vendor;
    QString product;
    std::vector<Mode> modes;

    std::optional<Mode> currentMode() const;
};

/// Reads the compositor's monitors (org.gnome.Mutter.DisplayConfig.GetCurrentState).
class CompositorMonitors final {
public:
    /// The monitors, or why mutter did not give them.
    static Result<std::vector<CompositorMonitor>> read(const QDBusConnection& bus);
};

} // namespace lumbra::test
