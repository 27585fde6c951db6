/*
 * Classifies how the server's present state departs from a recorded output use, testing from
 * unchanged through switched off and another mode to taken over.
 */
#include "platform/x11/OutputChange.h"

#include <algorithm>

namespace lumbra {

OutputChange::Kind OutputChange::of(const RandrState& state, const OutputUse& use)
{
    const RandrState::Crtc* crtc = state.crtc(use.crtc);
    const RandrState::Output* output = state.output(use.output);
    if (!crtc || !output)
        return Kind::TakenOver;
    const bool drives =
        std::find(crtc->outputs.begin(), crtc->outputs.end(), use.output) != crtc->outputs.end();
    if (drives && crtc->mode == use.mode)
        return Kind::None;
    if (crtc->mode == 0 && crtc->outputs.empty() && output->crtc == 0)
        return Kind::SwitchedOff;
    // Unlike the unchanged case, which tolerates further outputs on the CRTC, this needs ours to
    // be alone there.
    if (crtc->outputs == std::vector<std::uint32_t>{use.output})
        return Kind::ModeChanged;
    return Kind::TakenOver;
}

} // namespace lumbra
