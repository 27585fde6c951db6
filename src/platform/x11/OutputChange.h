#pragma once

#include "platform/x11/MonitorRecord.h"
#include "platform/x11/RandrState.h"

namespace lumbra {

/// What another program did to the output of a display since the display set it up.
class OutputChange final {
public:
    enum class Kind {
        None,        ///< still in the display's mode (moving it is the user's right)
        SwitchedOff, ///< its CRTC is free and nothing drives the output
        ModeChanged, ///< its CRTC shows it alone, in another mode
        TakenOver,   ///< on another CRTC, beside other outputs, or gone: setting ours back would undo more
    };

    static Kind of(const RandrState& state, const OutputUse& use);
};

} // namespace lumbra
