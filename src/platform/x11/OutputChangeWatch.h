#pragma once

#include "platform/x11/HeldMonitor.h"
#include "platform/x11/OutputChange.h"
#include "platform/x11/OutputMonitor.h"

#include <chrono>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace lumbra {

class FramebufferExtent;
class RandrScreen;
class XcbConnection;

/// Follows what other programs do to the screen while this process holds displays: a desktop's
/// display daemon may shrink the screen under them, switch an output of ours off, or give it a mode
/// of its own when it re-applies its configuration. The screen is grown back; an output is set
/// again once, and a second time it is left to that program and its display is lost. The monitor of
/// an output of ours follows where the output is shown and whether it is primary.
class OutputChangeWatch final {
public:
    /// \a monitors are the displays held, owned by the caller, which outlives this watch.
    OutputChangeWatch(XcbConnection& connection, RandrScreen& randr, FramebufferExtent& framebuffer,
                      std::vector<HeldMonitor>& monitors);
    ~OutputChangeWatch();

    OutputChangeWatch(const OutputChangeWatch&) = delete;
    OutputChangeWatch& operator=(const OutputChangeWatch&) = delete;

    /// Reads screen changes on the main loop; without one (a tool, a test) they are not followed.
    void start();

    /// Looks at a change read with a reply to a request of ours on a later turn: the socket is empty
    /// then and says nothing more.
    void catchUp();

    /// Another program kept switching an output of ours off: a desktop's display daemon that would
    /// do the same to any other, so displays made from then on are monitors.
    bool outputTakenAway() const { return m_outputTakenAway; }

private:
    void onScreenEvents();
    void repair();
    /// Leaves the output of \a monitor to whoever keeps changing it, and says the display is lost.
    void lose(HeldMonitor& monitor);

    XcbConnection& m_connection;
    RandrScreen& m_randr;
    FramebufferExtent& m_framebuffer;
    std::vector<HeldMonitor>& m_monitors;
    std::chrono::steady_clock::time_point m_lastRepair;
    bool m_repairQueued = false;
    bool m_outputTakenAway = false;
    OutputMonitor m_outputMonitor;
    /// The context of every callback: they end with it, so none outlives this watch.
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace lumbra
