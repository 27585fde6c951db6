#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QRect>
#include <QString>

namespace lumbra {

/// How the compositor names a monitor: unique among the monitors of one moment.
struct MutterMonitorKey {
    QString connector;
    QString vendor;
    QString product;
    QString serial;
    friend bool operator==(const MutterMonitorKey&, const MutterMonitorKey&) = default;
};

struct MutterMonitorMode {
    QString id;
    int width = 0; ///< physical pixels
    int height = 0;
    double refreshRate = 0;
    bool isCurrent = false;
    bool isPreferred = false;
    friend bool operator==(const MutterMonitorMode&, const MutterMonitorMode&) = default;
};

struct MutterMonitor {
    MutterMonitorKey key;
    std::vector<MutterMonitorMode> modes;
    QString displayName; ///< empty when the compositor gives none
    bool isBuiltin = false;
    int widthMM = 0; ///< 0 when the compositor gives no physical size
    int heightMM = 0;

    const MutterMonitorMode* currentMode() const;
    friend bool operator==(const MutterMonitor&, const MutterMonitor&) = default;
};

struct MutterLogicalMonitor {
    int x = 0;
    int y = 0;
    double scale = 1;
    std::uint32_t transform = 0; ///< 0 normal, 1..3 quarter turns, 4..7 the same flipped
    bool primary = false;
    std::vector<MutterMonitorKey> monitors;
    friend bool operator==(const MutterLogicalMonitor&, const MutterLogicalMonitor&) = default;
};

/// The compositor's monitors and their arrangement at one moment (DisplayConfig.GetCurrentState).
struct MutterDisplayState {
    enum class LayoutMode : std::uint32_t { Logical = 1, Physical = 2 };

    std::uint32_t serial = 0;
    std::vector<MutterMonitor> monitors;
    std::vector<MutterLogicalMonitor> logicalMonitors;
    LayoutMode layoutMode = LayoutMode::Logical;

    const MutterMonitor* monitor(const MutterMonitorKey& key) const;
    const MutterLogicalMonitor* logicalMonitorOf(const MutterMonitorKey& key) const;
    /// Where \a logical lies in the compositor's layout (the coordinates X clients see): its
    /// first monitor's current mode, turned by the transform and, in the logical layout mode,
    /// divided by the scale. Nothing when none of its monitors has a current mode.
    std::optional<QRect> geometryOf(const MutterLogicalMonitor& logical) const;

    friend bool operator==(const MutterDisplayState&, const MutterDisplayState&) = default;
};

} // namespace lumbra
