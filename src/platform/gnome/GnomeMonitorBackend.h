#pragma once

#include "platform/DisplayDescriptor.h"
#include "platform/VirtualDisplayService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QObject>
#include <QRect>
#include <QString>

namespace lumbra {

class GnomeDisplayRegistry;
class MonitorPlaces;
struct MutterDisplayState;
class VirtualMonitor;
class VirtualMonitorMaker;

/// Lumbra's displays on GNOME, each a compositor virtual monitor held under its number in the
/// shared registry. Shared by the service and its handles, so that either may go first. It
/// watches each display's stream: when that ends, a new consumer of the same node takes its
/// place while the compositor keeps the monitor; otherwise the display is lost. Used on the
/// main thread, whose event loop hears of the streams' ends.
class GnomeMonitorBackend final {
public:
    /// Each display goes back to where \a places (may be null: not kept) has it, and each
    /// place the compositor's state shows for it is remembered there.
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
    /// the compositor does not list it. One round trip.
    QString connector(std::uint32_t id) const;
    /// Where the compositor's layout has \a id's monitor now, which is remembered as its place;
    /// one round trip.
    std::optional<QRect> geometry(std::uint32_t id) const;

private:
    void publish(std::uint32_t id, const VirtualMonitor& monitor);
    /// Moves \a id's monitor to its remembered place, when there is one.
    void restorePlace(std::uint32_t id);
    /// Remembers where \a state has \a id's monitor, relative to the primary one.
    void rememberPlace(std::uint32_t id, const MutterDisplayState& state) const;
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
    // Declared after the maker, so that they go first, each stopping its session.
    std::map<std::uint32_t, std::unique_ptr<VirtualMonitor>> m_monitors;
    std::map<std::uint32_t, std::function<void()>> m_onLost;
    /// Each display's current watch, so that the end of a stream already replaced is not heard.
    std::map<std::uint32_t, std::uint64_t> m_watches;
    std::uint64_t m_lastWatch = 0;
    bool m_closed = false;
};

} // namespace lumbra
