/*
 * Turns reported online displays into monitor profiles, leaving out those whose numbers the caller
 * names as its own. connectedMonitors() passes each display through makeMonitorProfile(), which
 * takes size and rate from nativeMode(). Nothing is stored between calls, and the input order is
 * kept.
 */
#include "display/MonitorProfiles.h"

#include <QCoreApplication>

namespace lumbra {

namespace {

std::int64_t area(const OnlineDisplayMode& mode)
{
    // Widened before multiplying: 65536 by 65536 is 4294967296, which no longer fits 32 bits.
    return std::int64_t(mode.width) * mode.height;
}

NativeMode fromMode(const OnlineDisplayMode& mode)
{
    // Written so that NaN, which is not above 0 either, also becomes 60.
    const double rate = mode.refreshRate > 0 ? mode.refreshRate : MonitorProfiles::fallbackRefreshRate;
    return {mode.width, mode.height, rate};
}

} // namespace

std::vector<MonitorProfile> MonitorProfiles::connectedMonitors(const std::vector<OnlineDisplay>& online,
                                                               const std::set<std::uint32_t>& ownNumbers)
{
    std::vector<MonitorProfile> profiles;
    for (const OnlineDisplay& display : online) {
        if (std::optional<MonitorProfile> profile = makeMonitorProfile(display, ownNumbers))
            profiles.push_back(std::move(*profile));
    }
    return profiles;
}

std::optional<MonitorProfile> MonitorProfiles::makeMonitorProfile(const OnlineDisplay& display,
                                                                  const std::set<std::uint32_t>& ownNumbers)
{
    if (ownNumbers.contains(display.number))
        return std::nullopt;
    const NativeMode mode = nativeMode(display);
    MonitorProfile profile;
    profile.id = display.number;
    profile.name = display.screenName.isEmpty() ? fallbackName(display.number) : display.screenName;
    profile.vendorID = display.vendorNumber;
    profile.productID = display.modelNumber;
    profile.width = mode.width;
    profile.height = mode.height;
    profile.refreshRate = mode.refreshRate;
    profile.widthMM = display.widthMM;
    profile.heightMM = display.heightMM;
    return profile;
}

NativeMode MonitorProfiles::nativeMode(const OnlineDisplay& display)
{
    const OnlineDisplayMode* best = nullptr;
    for (const OnlineDisplayMode& mode : display.modes) {
        if (!mode.isNative)
            continue;
        // Both comparisons are strict, so an equal mode never replaces an earlier one. With
        // 3840x2160 at 30 Hz and then at 60 Hz the areas tie and the 60 Hz mode wins; 1920x1080 at
        // 144 Hz after them loses on area.
        if (!best || area(*best) < area(mode) ||
            (area(*best) == area(mode) && mode.refreshRate > best->refreshRate))
            best = &mode;
    }
    // best points into display.modes, so it is converted to a value before returning.
    if (best)
        return fromMode(*best);
    if (display.currentMode)
        return fromMode(*display.currentMode);
    return {display.pixelSize.width(), display.pixelSize.height(), fallbackRefreshRate};
}

QString MonitorProfiles::fallbackName(std::uint32_t number)
{
    return QCoreApplication::translate("MonitorProfiles", "Display %1").arg(number);
}

} // namespace lumbra
