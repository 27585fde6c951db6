/*
 * Picks from a snapshot of the RandR state the outputs a display could take, and pairs each with a
 * free CRTC. The scan drops outputs in use and those none of whose possible CRTCs is free, and a
 * sort then fixes the order. The work is done on the snapshot alone: nothing is asked of the
 * server or reserved there.
 */
#include "platform/x11/SpareOutputs.h"

#include <algorithm>

namespace lumbra {

namespace {

bool drivesOutput(const RandrState::Crtc& crtc, std::uint32_t output)
{
    return std::find(crtc.outputs.begin(), crtc.outputs.end(), output) != crtc.outputs.end();
}

} // namespace

std::vector<SpareOutput> SpareOutputs::in(const RandrState& state,
                                          const std::vector<std::uint32_t>& drivenBefore)
{
    const auto wasDriven = [&](std::uint32_t output) {
        return std::find(drivenBefore.begin(), drivenBefore.end(), output) != drivenBefore.end();
    };
    const auto crtcOf = [&](std::uint32_t id) -> const RandrState::Crtc* {
        const auto it = std::find_if(state.crtcs.begin(), state.crtcs.end(),
                                     [&](const RandrState::Crtc& c) { return c.id == id; });
        return it == state.crtcs.end() ? nullptr : &*it;
    };

    std::vector<SpareOutput> spare;
    for (const RandrState::Output& output : state.outputs) {
        // A disconnected output with a CRTC was switched on by hand (a forced mode): it is the user's.
        if ((output.connection != RandrState::Output::Connection::Disconnected && !wasDriven(output.id)) ||
            output.crtc != 0)
            continue;
        // The link is checked from the CRTC's side as well, so an output some CRTC lists is passed
        // over even when its own crtc field is 0.
        if (std::any_of(state.crtcs.begin(), state.crtcs.end(),
                        [&](const RandrState::Crtc& c) { return drivesOutput(c, output.id); }))
            continue;
        for (const std::uint32_t id : output.possibleCrtcs) {
            const RandrState::Crtc* crtc = crtcOf(id);
            // An id the snapshot has no CRTC for is passed over like a busy one.
            if (crtc && crtc->mode == 0 && crtc->outputs.empty()) {
                spare.push_back({output.id, output.name, id});
                break;
            }
        }
    }
    std::sort(spare.begin(), spare.end(), [&](const SpareOutput& a, const SpareOutput& b) {
        const bool aBefore = wasDriven(a.output);
        const bool bBefore = wasDriven(b.output);
        // With 70 driven before, outputs 66, 68 and 70 come out as 70, 66, 68.
        return aBefore != bBefore ? aBefore : a.output < b.output;
    });
    return spare;
}

} // namespace lumbra
