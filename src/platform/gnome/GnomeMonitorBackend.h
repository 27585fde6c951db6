#pragma once

#include "platform/DisplayDescriptor.h"
#include "platform/VirtualDisplayService.h"
#include "platform/gnome/MutterDisplayState.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QRect>
#include <QString>

namespace lumbra {

class GioSignalSubscription;
class GnomeDisplayRegistry;
class MonitorPlaces;
class VirtualMonitor;
class VirtualMonitorMaker;

/// Lumbra's displays on GNOME, each a compositor virtual monitor held under its number in the
/// shared registry. Shared by the service and its handles, so that either may go first. It
/// watches each display's stream: when that ends, a new consumer of the same node takes its
/// place while the compositor keeps the monitor; otherwise the display is lost. Used on the
/// main thread, whose event loop hears of the streams' ends.
class GnomeMonitorBackend final {
public:
    /// Each display goes back to where \a places (may be null: not kept) has it, and where the
    /// compositor's layout puts it from then on (each change of monitors, and its release) is
    /// remembered there. Made on the main thread, whose event loop hears of the changes.
    GnomeMonitorBackend(std::unique_ptr<VirtualMonitorMaker> maker,
                        std::shared_ptr<GnomeDisplayRegistry> registry,
                        std::unique_ptr<MonitorPlaces> places = nullptr);
    ~GnomeMonitorBackend();

    GnomeMonitorBackend(const GnomeMonitorBackend&) = delete;
    GnomeMonitorBackend& operator=(const GnomeMonitorBackend&) = delete;

    /// The number of a new display of the descriptor's size at 60 Hz, or why it cannot be made.
    Result<std::uint32_t, DisplayRefusal> create(const DisplayDescriptor& descriptor);
    /// Gives display \a id the size and rate of the first mode: the stream asks for the new
    /// format, or, where the compositor does not resize the monitor that way, a new monitor
    /// takes the old one's place under the same number. False when neither works; the display
    /// keeps its mode then.
    bool apply(std::uint32_t id, const DisplaySettings& settings);
    void release(std::uint32_t id);
    /// \a onLost runs, on a later turn, once display \a id is lost: its stream ended and the
    /// compositor's monitor went with it. The display is released by then.
    void setOnLost(std::uint32_t id, std::function<void()> onLost);
    /// Ends every display and the connection; later calls refuse.
    void releaseAll();

    /// The compositor's connector of \a id's monitor ("Meta-2"); empty when it is not held or
    /// the compositor does not list it.
    QString connector(std::uint32_t id) const;
    /// Where the compositor's layout has \a id's monitor now.
    std::optional<QRect> geometry(std::uint32_t id) const;

private:
    void publish(std::uint32_t id, const VirtualMonitor& monitor);
    /// The compositor's state, read at most once a turn of the event loop: every reader of one
    /// turn (a row's connector and place, a restore and its move) shares it. Dropped earlier at
    /// each change of monitors, ours or another's. Null when it cannot be read.
    const MutterDisplayState* state() const;
    void forgetState() const;
    /// Puts each display back at its remembered place, in one change; the others go right of
    /// those, as the compositor puts a new monitor. Where none has a remembered place, the
    /// compositor's layout stays. The places they are at then are known from here on.
    void restorePlaces();
    std::vector<MutterMonitorKey> ourMonitors() const;
    /// Remembers where \a state has \a id's monitor, relative to the primary one, when that is
    /// a move: the same monitors as at the last restore, \a id's at another place than known.
    void rememberPlace(std::uint32_t id, const MutterDisplayState& state);
    /// After a change of monitors: each display's place, from one reading of the state.
    void monitorsChanged();
    /// Hears of the end of \a id's current stream, on the main thread.
    void watch(std::uint32_t id);
    void streamEnded(std::uint32_t id, std::uint64_t watch, const QString& why);

    /// What the streams' threads post their ends to; Qt drops those left when it goes.
    const std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    std::unique_ptr<VirtualMonitorMaker> m_maker;
    const std::shared_ptr<GnomeDisplayRegistry> m_registry;
    const std::unique_ptr<MonitorPlaces> m_places;
    /// What each display's place is remembered under: its vendor, product and serial.
    std::map<std::uint32_t, QString> m_placeKeys;
    /// Where each display was last seen or put, relative to the primary monitor.
    std::map<std::uint32_t, QPoint> m_knownPlaces;
    /// The monitors of the layout that the known places belong to.
    std::vector<MutterMonitorKey> m_laidOut;
    mutable std::optional<MutterDisplayState> m_state;
    bool m_changeHeard = false;
    std::unique_ptr<GioSignalSubscription> m_changes;
    // Declared after the maker, so that they go first, each stopping its session.
    std::map<std::uint32_t, std::unique_ptr<VirtualMonitor>> m_monitors;
    std::map<std::uint32_t, std::function<void()>> m_onLost;
    /// Each display's current watch, so that the end of a stream already replaced is not heard.
    std::map<std::uint32_t, std::uint64_t> m_watches;
    std::uint64_t m_lastWatch = 0;
    bool m_closed = false;
};

} // namespace lumbra
