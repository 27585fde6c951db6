#pragma once

#include "platform/VirtualDisplayService.h"
#include "platform/gnome/MutterDisplayConfig.h"
#include "platform/pipewire/PipeWireStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

namespace lumbra {

class MutterBus;
class VirtualMonitor;

/// Makes compositor virtual monitors of a given mode, each in a screen-cast session of its
/// own on one private bus connection, and gives them new modes.
class VirtualMonitorMaker final {
public:
    using Format = PipeWireStream::Format;

    /// Connects to the session bus; fails, saying why, when the compositor offers no screen cast
    /// there.
    static Result<std::unique_ptr<VirtualMonitorMaker>> connect();
    /// Closes the connection, which ends every session made on it.
    ~VirtualMonitorMaker();

    VirtualMonitorMaker(const VirtualMonitorMaker&) = delete;
    VirtualMonitorMaker& operator=(const VirtualMonitorMaker&) = delete;

    using Made = Result<std::unique_ptr<VirtualMonitor>, DisplayRefusal>;

    /// A new virtual monitor showing \a format, once the compositor lists it, or why it was
    /// refused (the compositor's words go to the log). A refusal leaves no
    /// session behind. The waits run off the event loop (LoopServedWait), which meanwhile serves
    /// everything but user input; one monitor is made at a time, and a make(), resize() or
    /// newStream() asked for meanwhile is refused.
    Made make(const Format& format);
    /// Whether a make() or newStream() is under way.
    bool busy() const { return m_making; }
    /// Asks \a monitor's stream for \a format and waits for the compositor to give the monitor
    /// that mode; false when it does not (the stream may have taken the format all the same)
    /// or cannot (a new rate at the same size).
    bool resize(VirtualMonitor& monitor, const Format& format);

    /// A new consumer stream of node \a nodeID in \a format, the one a failed stream of \a monitor
    /// had, while the compositor still lists the monitor and the node is there (another client of
    /// PipeWire may destroy a consumer's node, which ends only the consumer). Null when it cannot
    /// be had: the monitor is gone then, or about to go. Waits as make() does.
    std::shared_ptr<PipeWireStream> newStream(std::uint32_t nodeID, const MutterMonitorKey& monitor,
                                              const Format& format);

    /// Ends \a monitor's session and waits (briefly, and not while another monitor is made) until
    /// the compositor no longer lists the monitor: mutter 48 removes it only after the session's
    /// Stop has been answered, and a display released is to be gone from the layout.
    void end(std::unique_ptr<VirtualMonitor> monitor);

    /// The compositor's monitors and their arrangement now; nothing once closed or when it
    /// cannot be asked.
    std::optional<MutterDisplayState> currentState() const;

    /// Puts each monitor of \a moves at its place in the compositor's layout for this session,
    /// \a state being the compositor's now; false when refused (also when \a state is no longer
    /// the compositor's).
    bool place(const MutterDisplayState& state, const std::vector<MonitorsConfigRequest::Move>& moves) const;

    /// Runs \a onChange on the main thread's event loop after each change of the compositor's
    /// monitors, while the returned subscription lives; null when that loop cannot deliver it.
    std::unique_ptr<GioSignalSubscription> watchChanges(std::function<void()> onChange) const;

    /// Ends every session now; later monitors are refused.
    void close();

private:
    explicit VirtualMonitorMaker(std::shared_ptr<MutterBus> bus);
    /// make()'s steps, on the thread that waits; they touch only the bus and the configuration,
    /// whose calls are safe beside the main thread's.
    Made makeNow(const Format& format) const;

    const std::shared_ptr<MutterBus> m_bus;
    MutterDisplayConfig m_config;
    bool m_making = false;
};

} // namespace lumbra
