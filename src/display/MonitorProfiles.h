#pragma once

#include "display/MonitorProfile.h"
#include "platform/DisplayQueryService.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace lumbra {

/// A display's native mode: pixel size and a refresh rate above 0.
struct NativeMode {
    std::int64_t width = 0;
    std::int64_t height = 0;
    double refreshRate = 0;
    friend bool operator==(const NativeMode&, const NativeMode&) = default;
};

/// Turns what the display server reports about online displays into monitor profiles.
class MonitorProfiles final {
public:
    static constexpr double fallbackRefreshRate = 60;

    /// The profiles of every display in \a online that is not one of \a ownNumbers, in order.
    static std::vector<MonitorProfile> connectedMonitors(const std::vector<OnlineDisplay>& online,
                                                         const std::set<std::uint32_t>& ownNumbers);

    /// The profile of \a display, or nothing when it is one of \a ownNumbers.
    static std::optional<MonitorProfile> makeMonitorProfile(const OnlineDisplay& display,
                                                            const std::set<std::uint32_t>& ownNumbers);

    /// The largest native mode (the higher rate between equal areas, the earlier on a tie); else
    /// the current mode; else the current pixel size at 60 Hz. A rate not above 0 becomes 60.
    static NativeMode nativeMode(const OnlineDisplay& display);

    /// "Display <number>", the name of a display that no screen shows.
    static QString fallbackName(std::uint32_t number);
};

} // namespace lumbra
