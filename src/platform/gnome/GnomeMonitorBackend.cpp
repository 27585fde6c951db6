#include "platform/gnome/GnomeMonitorBackend.h"

#include "model/LogCategories.h"
#include "platform/gnome/GioSignalSubscription.h"
#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/MonitorPlaces.h"
#include "platform/gnome/VirtualMonitor.h"
#include "platform/gnome/VirtualMonitorMaker.h"

#include <chrono>
#include <utility>

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <QTimer>

namespace lumbra {

namespace {

// The producer's size range for a virtual stream ends here.
constexpr std::uint32_t largestSide = 16384;
constexpr double defaultRate = 60;
constexpr std::chrono::milliseconds restoreWait{3000};
constexpr std::chrono::milliseconds busyRetry{100};

// The upper bound also keeps both sides within int, which the casts in formatOf() rely on: 16384
// passes, 16385 does not.
bool fits(std::uint32_t width, std::uint32_t height)
{
    return width > 0 && height > 0 && width <= largestSide && height <= largestSide;
}

PipeWireStream::Format formatOf(std::uint32_t width, std::uint32_t height, double rate)
{
    return {QSize(static_cast<int>(width), static_cast<int>(height)), rate > 0 ? rate : defaultRate};
}

QString placeKey(const DisplayDescriptor& descriptor)
{
    return QStringLiteral("%1-%2-%3")
        .arg(descriptor.vendorID, 4, 16, QLatin1Char('0'))
        .arg(descriptor.productID, 4, 16, QLatin1Char('0'))
        .arg(descriptor.serialNum, 8, 16, QLatin1Char('0'));
}

bool holdsAny(const MutterLogicalMonitor& logical, const std::vector<MutterMonitorKey>& keys)
{
    return std::any_of(logical.monitors.begin(), logical.monitors.end(), [&](const MutterMonitorKey& key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    });
}

// The monitor the others' places are measured from: the primary one, else the first, never ours.
const MutterLogicalMonitor* anchorOf(const MutterDisplayState& state,
                                     const std::vector<MutterMonitorKey>& ours)
{
    const MutterLogicalMonitor* anchor = nullptr;
    for (const MutterLogicalMonitor& logical : state.logicalMonitors) {
        if (holdsAny(logical, ours))
            continue;
        if (logical.primary)
            return &logical;
        if (!anchor)
            anchor = &logical;
    }
    return anchor;
}

// Where \a state has the monitor \a key, measured from the anchor's corner.
std::optional<QPoint> offsetIn(const MutterDisplayState& state, const MutterMonitorKey& key,
                               const std::vector<MutterMonitorKey>& ours)
{
    const MutterLogicalMonitor* logical = state.logicalMonitorOf(key);
    const MutterLogicalMonitor* anchor = logical ? anchorOf(state, ours) : nullptr;
    if (!anchor)
        return std::nullopt;
    return QPoint(logical->x - anchor->x, logical->y - anchor->y);
}

// Every monitor the compositor lists, in its order.
std::vector<MutterMonitorKey> monitorKeys(const MutterDisplayState& state)
{
    std::vector<MutterMonitorKey> keys;
    keys.reserve(state.monitors.size());
    for (const MutterMonitor& monitor : state.monitors)
        keys.push_back(monitor.key);
    return keys;
}

// Whether a state read now can be kept to the end of this turn: the turn's end is heard only while
// the main thread's event loop runs. After it (the program's end, with the displays' release) a kept
// state could miss a move that the loop did not get to hear.
bool loopRuns()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() && app->thread()->loopLevel() > 0;
}

} // namespace

GnomeMonitorBackend::GnomeMonitorBackend(std::unique_ptr<VirtualMonitorMaker> maker,
                                         std::shared_ptr<GnomeDisplayRegistry> registry,
                                         std::unique_ptr<MonitorPlaces> places)
    : m_maker(std::move(maker)), m_registry(std::move(registry)), m_places(std::move(places))
{
    // Signals of one change come together; one reading on the next turn serves them all.
    m_changes = m_maker->watchChanges([this] {
        forgetState();
        if (std::exchange(m_changeHeard, true))
            return;
        QTimer::singleShot(0, m_context.get(), [this] {
            m_changeHeard = false;
            monitorsChanged();
        });
    });
}

GnomeMonitorBackend::~GnomeMonitorBackend()
{
    releaseAll();
}

Result<std::uint32_t, DisplayRefusal> GnomeMonitorBackend::create(const DisplayDescriptor& descriptor)
{
    using Created = Result<std::uint32_t, DisplayRefusal>;
    if (m_closed)
        return Created::failed(DisplayRefusal::NoServer);
    if (!fits(descriptor.maxPixelsWide, descriptor.maxPixelsHigh))
        return Created::failed(DisplayRefusal::UnsupportedSize);
    VirtualMonitorMaker::Made made =
        m_maker->make(formatOf(descriptor.maxPixelsWide, descriptor.maxPixelsHigh, defaultRate));
    if (!made)
        return Created::failed(made.reason());
    std::unique_ptr<VirtualMonitor> monitor = std::move(made.value());
    const std::optional<std::uint32_t> id = m_registry->add(
        {descriptor.name, monitor->monitor(), monitor->stream(), monitor->stream()->format().size});
    if (!id)
        return Created::failed(DisplayRefusal::TooMany);
    m_monitors.emplace(*id, std::move(monitor));
    m_placeKeys[*id] = placeKey(descriptor);
    forgetState();
    watch(*id);
    restorePlaces();
    return Created::done(*id);
}

bool GnomeMonitorBackend::apply(std::uint32_t id, const DisplaySettings& settings)
{
    const auto it = m_monitors.find(id);
    if (it == m_monitors.end() || settings.modes.empty())
        return false;
    const DisplayMode& mode = settings.modes.front();
    if (!fits(mode.width, mode.height))
        return false;
    const PipeWireStream::Format format = formatOf(mode.width, mode.height, mode.refreshRate);
    const PipeWireStream::Format previous = it->second->stream()->format();
    if (previous == format)
        return true;
    const bool resized = m_maker->resize(*it->second, format);
    forgetState();
    if (resized) {
        publish(id, *it->second);
        return true;
    }
    VirtualMonitorMaker::Made replacement = m_maker->make(format);
    if (!replacement) {
        // A stream that took the format its monitor did not goes back to the monitor's.
        if (it->second->stream()->format() != previous)
            it->second->stream()->renegotiate(previous, restoreWait);
        return false;
    }
    // The old monitor goes only once the new one is listed, so the display never vanishes.
    std::unique_ptr<VirtualMonitor> old = std::exchange(it->second, std::move(replacement.value()));
    publish(id, *it->second);
    watch(id);
    // Gone before the new one is placed, so that the layout asked for holds only monitors that stay.
    m_maker->end(std::move(old));
    forgetState();
    restorePlaces();
    return true;
}

void GnomeMonitorBackend::release(std::uint32_t id)
{
    const auto it = m_monitors.find(id);
    if (it == m_monitors.end())
        return;
    if (const MutterDisplayState* now = state())
        rememberPlace(id, *now);
    m_registry->remove(id);
    m_placeKeys.erase(id);
    m_knownPlaces.erase(id);
    m_onLost.erase(id);
    m_watches.erase(id);
    std::unique_ptr<VirtualMonitor> monitor = std::move(it->second);
    m_monitors.erase(it);
    m_maker->end(std::move(monitor));
    forgetState();
}

void GnomeMonitorBackend::setOnLost(std::uint32_t id, std::function<void()> onLost)
{
    if (m_monitors.contains(id))
        m_onLost[id] = std::move(onLost);
}

void GnomeMonitorBackend::releaseAll()
{
    m_changes.reset();
    const MutterDisplayState* now = m_monitors.empty() || m_closed ? nullptr : state();
    for (const auto& [id, monitor] : m_monitors) {
        if (now)
            rememberPlace(id, *now);
        m_registry->remove(id);
    }
    forgetState();
    m_placeKeys.clear();
    m_knownPlaces.clear();
    m_onLost.clear();
    m_watches.clear();
    m_monitors.clear();
    m_maker->close();
    m_closed = true;
}

QString GnomeMonitorBackend::connector(std::uint32_t id) const
{
    const auto it = m_monitors.find(id);
    if (it == m_monitors.end())
        return {};
    // Between the monitor's end and the stream's word of it, the name may already be another's.
    const MutterDisplayState* now = state();
    return now && now->monitor(it->second->monitor()) ? it->second->monitor().connector : QString();
}

std::optional<QRect> GnomeMonitorBackend::geometry(std::uint32_t id) const
{
    const auto it = m_monitors.find(id);
    if (it == m_monitors.end())
        return std::nullopt;
    const MutterDisplayState* now = state();
    const MutterLogicalMonitor* logical = now ? now->logicalMonitorOf(it->second->monitor()) : nullptr;
    if (!logical)
        return std::nullopt;
    return now->geometryOf(*logical);
}

const MutterDisplayState* GnomeMonitorBackend::state() const
{
    // Without a loop to end the turn nothing would drop it, so each reader reads afresh then.
    const bool keep = loopRuns();
    if (m_state && keep)
        return &*m_state;
    m_state = m_maker->currentState();
    if (!m_state)
        return nullptr;
    if (keep)
        QTimer::singleShot(0, m_context.get(), [this] { m_state.reset(); });
    return &*m_state;
}

void GnomeMonitorBackend::forgetState() const
{
    m_state.reset();
}

void GnomeMonitorBackend::restorePlaces()
{
    const MutterDisplayState* now = m_places ? state() : nullptr;
    if (!now)
        return;
    const std::vector<MutterMonitorKey> ours = ourMonitors();
    const MutterLogicalMonitor* anchor = anchorOf(*now, ours);
    if (!anchor)
        return;
    const QPoint corner(anchor->x, anchor->y);
    // The layout as it will stand: every other monitor, then ours at their remembered places.
    std::vector<QRect> laid;
    for (const MutterLogicalMonitor& logical : now->logicalMonitors) {
        if (const std::optional<QRect> area = now->geometryOf(logical); area && !holdsAny(logical, ours))
            laid.push_back(*area);
    }
    std::vector<MonitorsConfigRequest::Move> moves;
    std::map<std::uint32_t, QPoint> places;
    std::vector<std::pair<std::uint32_t, QRect>> current;
    std::vector<std::pair<std::uint32_t, QRect>> unplaced;
    for (const auto& [id, monitor] : m_monitors) {
        const MutterLogicalMonitor* logical = now->logicalMonitorOf(monitor->monitor());
        const std::optional<QRect> area = logical ? now->geometryOf(*logical) : std::nullopt;
        const auto key = m_placeKeys.find(id);
        if (!area || key == m_placeKeys.end())
            continue;
        current.emplace_back(id, *area);
        const std::optional<QPoint> remembered = m_places->offsetOf(key->second);
        if (!remembered) {
            unplaced.emplace_back(id, *area);
            continue;
        }
        laid.emplace_back(corner + *remembered, area->size());
        moves.push_back({monitor->monitor(), corner + *remembered});
        places[id] = *remembered;
    }
    // A display never put anywhere goes where the compositor puts a new one, right of the rest:
    // it must touch the layout, which the compositor requires.
    if (!moves.empty()) {
        for (const auto& [id, area] : unplaced) {
            const auto rightmost =
                std::max_element(laid.begin(), laid.end(), [](const QRect& a, const QRect& b) {
                    return a.x() + a.width() < b.x() + b.width();
                });
            const QPoint to(rightmost->x() + rightmost->width(), rightmost->y());
            laid.emplace_back(to, area.size());
            moves.push_back({m_monitors.at(id)->monitor(), to});
            places[id] = to - corner;
        }
    }
    const bool moved = std::any_of(moves.begin(), moves.end(), [&](const MonitorsConfigRequest::Move& move) {
        const MutterLogicalMonitor* logical = now->logicalMonitorOf(move.key);
        return QPoint(logical->x, logical->y) != move.to;
    });
    m_laidOut = monitorKeys(*now);
    // Where they are now is known, unless they are moved elsewhere below.
    for (const auto& [id, area] : current)
        m_knownPlaces[id] = area.topLeft() - corner;
    if (!moved)
        return;
    const bool placed = m_maker->place(*now, moves);
    forgetState();
    if (placed) {
        for (const auto& [id, place] : places)
            m_knownPlaces[id] = place;
    }
}

std::vector<MutterMonitorKey> GnomeMonitorBackend::ourMonitors() const
{
    std::vector<MutterMonitorKey> keys;
    keys.reserve(m_monitors.size());
    for (const auto& [id, monitor] : m_monitors)
        keys.push_back(monitor->monitor());
    return keys;
}

void GnomeMonitorBackend::rememberPlace(std::uint32_t id, const MutterDisplayState& state)
{
    const auto it = m_monitors.find(id);
    const auto key = m_placeKeys.find(id);
    const auto known = m_knownPlaces.find(id);
    // Only a layout of the same monitors as the last one seen can hold a move of the user's.
    if (!m_places || it == m_monitors.end() || key == m_placeKeys.end() || known == m_knownPlaces.end() ||
        monitorKeys(state) != m_laidOut)
        return;
    const std::optional<QPoint> offset = offsetIn(state, it->second->monitor(), ourMonitors());
    if (!offset || known->second == *offset)
        return;
    known->second = *offset;
    m_places->remember(key->second, *offset);
}

void GnomeMonitorBackend::monitorsChanged()
{
    if (!m_places || m_monitors.empty() || m_closed)
        return;
    // While a monitor is being made, a layout asked for might leave it out: after it, then.
    if (m_maker->busy()) {
        QTimer::singleShot(busyRetry, m_context.get(), [this] { monitorsChanged(); });
        return;
    }
    const MutterDisplayState* now = state();
    if (!now)
        return;
    // A monitor that came or went makes the compositor lay every one out afresh, ours at its first
    // places: that is no move of the user's, and ours go back where they were.
    if (monitorKeys(*now) != m_laidOut) {
        restorePlaces();
        return;
    }
    for (const auto& [id, monitor] : m_monitors)
        rememberPlace(id, *now);
}

void GnomeMonitorBackend::publish(std::uint32_t id, const VirtualMonitor& monitor)
{
    // update() replaces the whole record, so the name, which is not taken from the monitor, is
    // carried over from the old one.
    const std::optional<GnomeDisplayRegistry::Display> known = m_registry->find(id);
    m_registry->update(id, {known ? known->name : QString(), monitor.monitor(), monitor.stream(),
                            monitor.stream()->format().size});
}

void GnomeMonitorBackend::watch(std::uint32_t id)
{
    const auto it = m_monitors.find(id);
    if (it == m_monitors.end() || !it->second->stream())
        return;
    const std::uint64_t watch = ++m_lastWatch;
    m_watches[id] = watch;
    // On the stream's thread; the context lives until every stream has stopped.
    QObject* context = m_context.get();
    it->second->stream()->setOnFailure([this, context, id, watch](const QString& why) {
        QMetaObject::invokeMethod(
            context, [this, id, watch, why] { streamEnded(id, watch, why); }, Qt::QueuedConnection);
    });
}

void GnomeMonitorBackend::streamEnded(std::uint32_t id, std::uint64_t watch, const QString& why)
{
    const auto it = m_monitors.find(id);
    const auto watched = m_watches.find(id);
    if (it == m_monitors.end() || watched == m_watches.end() || watched->second != watch)
        return;
    // While another display is being made, the loop is served from inside that; this waits for
    // its end, so that neither the maker nor the manager is asked twice at once.
    if (m_maker->busy()) {
        QTimer::singleShot(busyRetry, m_context.get(),
                           [this, id, watch, why] { streamEnded(id, watch, why); });
        return;
    }
    qCWarning(lcGnome).noquote()
        << QStringLiteral("GNOME virtual display %1: its stream ended: %2").arg(id).arg(why);
    // Copied: the monitor may go while the new stream is set up.
    const MutterMonitorKey key = it->second->monitor();
    std::shared_ptr<PipeWireStream> stream =
        m_maker->newStream(it->second->nodeID(), key, it->second->stream()->format());
    // The loop was served while the stream was set up: the display may have gone meanwhile, or
    // been given another monitor.
    const auto now = m_monitors.find(id);
    const auto watchedNow = m_watches.find(id);
    if (now == m_monitors.end() || watchedNow == m_watches.end() || watchedNow->second != watch)
        return;
    if (stream) {
        qCInfo(lcGnome).noquote() << QStringLiteral("GNOME virtual display %1: a new stream of its node took "
                                                    "the old one's place")
                                         .arg(id);
        now->second->setStream(std::move(stream));
        publish(id, *now->second);
        this->watch(id);
        return;
    }
    qCWarning(lcGnome).noquote()
        << QStringLiteral("GNOME virtual display %1 is lost: the compositor's monitor went with its stream")
               .arg(id);
    const auto lost = m_onLost.find(id);
    const std::function<void()> onLost = lost == m_onLost.end() ? nullptr : lost->second;
    release(id);
    if (onLost)
        onLost();
}

} // namespace lumbra
