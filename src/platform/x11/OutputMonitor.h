#pragma once

#include "platform/x11/HeldMonitor.h"
#include "platform/x11/MonitorRecord.h"
#include "platform/x11/RandrState.h"

namespace lumbra {

class RandrScreen;

/// The RandR monitor that stands for a display on a spare output in place of the server's automatic
/// one: it lists the output, lies where the output's CRTC shows it, is primary when the output is,
/// and has the display's physical size, where the automatic monitor would give one worked out from
/// the screen's density. The server refuses a monitor the name of an output, so it has the display's
/// X name. Its place is fixed (one left to follow the CRTC gets the density's size again), so it is
/// set anew whenever the output moves.
class OutputMonitor final {
public:
    explicit OutputMonitor(RandrScreen& randr) : m_randr(randr) {}

    /// Sets the monitor of \a monitor, whose output shows it; false when the server refuses it.
    bool set(const RandrState& state, const HeldMonitor& monitor);
    /// Sets the monitor of \a before again as \a updated; false, with the one of \a before back,
    /// when the server refuses it.
    bool reset(const RandrState& state, const HeldMonitor& before, const HeldMonitor& updated);
    /// Sets the monitor of \a monitor again where the server lists it otherwise (moved, other
    /// primary flag). One someone else deleted or replaced is theirs to leave.
    void follow(const RandrState& state, const HeldMonitor& monitor);
    /// Deletes the monitor of \a record as far as it is still as a display set it.
    void remove(const RandrState& state, const MonitorRecord& record);

private:
    static bool isAsRecorded(const RandrState& state, const MonitorRecord& record);

    RandrScreen& m_randr;
};

} // namespace lumbra
