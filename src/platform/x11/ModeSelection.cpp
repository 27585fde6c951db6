/*
 * Accepts or refuses a list of modes as a whole, so one bad entry further back also costs the good
 * one at the front.
 */
#include "platform/x11/ModeSelection.h"

#include <algorithm>
#include <cmath>

namespace lumbra {

std::optional<DisplayMode> ModeSelection::chosen(const DisplayDescriptor& descriptor,
                                                 const DisplaySettings& settings)
{
    const auto acceptable = [&](const DisplayMode& m) {
        // A rate of 0 passes, and NaN already fails the comparison with 0; positive infinity is
        // what isfinite() stops.
        return m.width > 0 && m.height > 0 && m.width <= descriptor.maxPixelsWide &&
               m.height <= descriptor.maxPixelsHigh && std::isfinite(m.refreshRate) && m.refreshRate >= 0;
    };
    if (settings.modes.empty() || !std::all_of(settings.modes.begin(), settings.modes.end(), acceptable))
        return std::nullopt;
    return settings.modes.front();
}

} // namespace lumbra
