#pragma once

#include "model/Result.h"
#include "platform/gnome/MonitorsConfigRequest.h"
#include "platform/gnome/MutterDisplayState.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QPoint>
#include <QString>

namespace lumbra {

class GioSignalSubscription;
class MutterBus;

/// The compositor's monitor configuration, org.gnome.Mutter.DisplayConfig, read through a bus.
class MutterDisplayConfig final {
public:
    using Clock = std::chrono::steady_clock;
    using Test = std::function<bool(const MutterDisplayState&)>;

    explicit MutterDisplayConfig(std::shared_ptr<MutterBus> bus);

    /// The monitors and their arrangement right now, or why the compositor cannot be asked.
    Result<MutterDisplayState> readState() const;
    /// As readState(), for callers to whom a state that cannot be read is simply absent.
    std::optional<MutterDisplayState> currentState() const;

    /// Puts the monitor \a key at \a to in the compositor's layout until the next change of
    /// monitors, the others kept as they are (see MonitorsConfigRequest); why not, when the monitor
    /// is not laid out or the compositor refuses the layout.
    Result<Done> moveMonitor(const MutterMonitorKey& key, QPoint to) const;
    /// Puts each monitor of \a moves at its place in one change, from \a state, read just before,
    /// instead of reading it again; why not, as above.
    Result<Done> moveMonitors(const MutterDisplayState& state,
                              const std::vector<MonitorsConfigRequest::Move>& moves) const;

    /// Runs \a onChange on the main thread's event loop after each MonitorsChanged signal, for as
    /// long as the returned subscription lives (see MutterBus::subscribeInMainLoop; null when that
    /// loop cannot deliver it).
    std::unique_ptr<GioSignalSubscription> watchChanges(std::function<void()> onChange) const;

    /// Reads the state until \a test accepts it or \a deadline passes: again at every
    /// MonitorsChanged signal and at least every \a poll. The accepted state, or nothing.
    std::optional<MutterDisplayState>
    waitFor(const Test& test, Clock::time_point deadline,
            std::chrono::milliseconds poll = std::chrono::milliseconds(100)) const;

    /// Calls \a changed at each MonitorsChanged signal that the bus delivers (inside its waits and
    /// MutterBus::deliverPending) while the returned subscription lives.
    std::unique_ptr<GioSignalSubscription> watchChangesInWaits(std::function<void()> changed) const;

private:
    const std::shared_ptr<MutterBus> m_bus;
};

} // namespace lumbra
