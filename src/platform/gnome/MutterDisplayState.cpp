/*
 * Answers lookups on one snapshot of the compositor's monitors and works out the rectangle a
 * logical monitor covers. Keys, compared by all four names, link the list of logical monitors to
 * the list of physical ones. The pointers handed out lead into the snapshot's own vectors, so they
 * hold only while it lives unchanged.
 */
#include "platform/gnome/MutterDisplayState.h"

#include <algorithm>
#include <cmath>

namespace lumbra {

const MutterMonitorMode* MutterMonitor::currentMode() const
{
    const auto it =
        std::find_if(modes.begin(), modes.end(), [](const MutterMonitorMode& m) { return m.isCurrent; });
    return it == modes.end() ? nullptr : &*it;
}

const MutterMonitor* MutterDisplayState::monitor(const MutterMonitorKey& key) const
{
    const auto it =
        std::find_if(monitors.begin(), monitors.end(), [&](const MutterMonitor& m) { return m.key == key; });
    return it == monitors.end() ? nullptr : &*it;
}

const MutterLogicalMonitor* MutterDisplayState::logicalMonitorOf(const MutterMonitorKey& key) const
{
    const auto it =
        std::find_if(logicalMonitors.begin(), logicalMonitors.end(), [&](const MutterLogicalMonitor& l) {
            return std::find(l.monitors.begin(), l.monitors.end(), key) != l.monitors.end();
        });
    return it == logicalMonitors.end() ? nullptr : &*it;
}

std::optional<QRect> MutterDisplayState::geometryOf(const MutterLogicalMonitor& logical) const
{
    // Keys without a monitor in this snapshot, or whose monitor has no current mode, are passed
    // over; the first usable one decides.
    for (const MutterMonitorKey& key : logical.monitors) {
        const MutterMonitor* m = monitor(key);
        const MutterMonitorMode* mode = m ? m->currentMode() : nullptr;
        if (!mode)
            continue;
        // Odd transforms turn the monitor a quarter: its width runs down the layout.
        const bool turned = logical.transform % 2 == 1;
        // For example, a 3840x2160 mode with transform 1 and scale 1.5 in the logical layout gives
        // 2160 / 1.5 = 1440 by 3840 / 1.5 = 2560.
        double width = turned ? mode->height : mode->width;
        double height = turned ? mode->width : mode->height;
        if (layoutMode == LayoutMode::Logical && logical.scale > 0) {
            width /= logical.scale;
            height /= logical.scale;
        }
        // Fractional scales rarely divide evenly, so the size is rounded to the nearest integer:
        // 1366 / 1.25 = 1092.8 becomes 1093.
        return QRect(logical.x, logical.y, static_cast<int>(std::lround(width)),
                     static_cast<int>(std::lround(height)));
    }
    return std::nullopt;
}

} // namespace lumbra
