/*
 * Builds an output's mode list from the screen's timings and finds modes in it by id. The
 * constructor fills two parallel lists, modes and ids, and modeOf() relies on equal indexes in
 * both. A mode taken from the EDID alone has id 0, which modeOf() answers with nothing before it
 * searches.
 */
#include "platform/x11/OutputModes.h"

#include <algorithm>
#include <cmath>

namespace lumbra {

namespace {

// An EDID timing and the mode a driver makes of it have the same clock and totals; the rates of
// two different modes of one size lie further apart than this.
constexpr double sameRateTolerance = 0.05;

const OutputModes::Timing* find(const std::vector<OutputModes::Timing>& timings, std::uint32_t id)
{
    const auto it = std::find_if(timings.begin(), timings.end(),
                                 [&](const OutputModes::Timing& t) { return t.id == id; });
    return it == timings.end() ? nullptr : &*it;
}

OnlineDisplayMode modeFrom(const OutputModes::Timing& timing, bool isNative)
{
    return {timing.width, timing.height, OutputModes::refreshRate(timing), isNative};
}

} // namespace

// A clock of 148500000 Hz with totals of 2200 by 1125 gives 60 Hz; interlaced, 74250000 Hz with
// the same totals gives 30, doubled to 60.
double OutputModes::refreshRate(const Timing& timing)
{
    if (timing.hTotal == 0 || timing.vTotal == 0)
        return 0;
    double rate = double(timing.dotClock) / (double(timing.hTotal) * double(timing.vTotal));
    // An interlaced frame is two fields; a double-scanned one sends each line twice.
    if (timing.interlace)
        rate *= 2;
    if (timing.doubleScan)
        rate /= 2;
    return rate;
}

OutputModes::OutputModes(const std::vector<Timing>& screenModes, const std::vector<std::uint32_t>& modeIds,
                         int preferredCount, const std::optional<DisplayMode>& edidPreferred)
    : m_screenModes(screenModes)
{
    for (std::size_t i = 0; i < modeIds.size(); ++i) {
        if (const Timing* timing = find(m_screenModes, modeIds[i])) {
            // The preferred ones are counted by position in modeIds, so an unknown id among them
            // still uses up one place.
            m_modes.push_back(modeFrom(*timing, int(i) < preferredCount));
            m_modeIds.push_back(modeIds[i]);
        }
    }
    if (!edidPreferred ||
        std::any_of(m_modes.begin(), m_modes.end(), [](const auto& m) { return m.isNative; }))
        return;
    // The tolerance keeps 59.94 and 60 Hz apart, which differ by 0.06.
    const auto listed = std::find_if(m_modes.begin(), m_modes.end(), [&](const OnlineDisplayMode& m) {
        return m.width == edidPreferred->width && m.height == edidPreferred->height &&
               std::abs(m.refreshRate - edidPreferred->refreshRate) < sameRateTolerance;
    });
    if (listed != m_modes.end()) {
        listed->isNative = true;
        return;
    }
    m_modes.push_back({edidPreferred->width, edidPreferred->height, edidPreferred->refreshRate, true});
    m_modeIds.push_back(0);
}

std::optional<OnlineDisplayMode> OutputModes::modeOf(std::uint32_t modeId) const
{
    if (modeId == 0)
        return std::nullopt;
    for (std::size_t i = 0; i < m_modeIds.size(); ++i) {
        if (m_modeIds[i] == modeId)
            return m_modes[i];
    }
    // A CRTC may run a mode that its output does not list.
    if (const Timing* timing = find(m_screenModes, modeId))
        return modeFrom(*timing, false);
    return std::nullopt;
}

} // namespace lumbra
