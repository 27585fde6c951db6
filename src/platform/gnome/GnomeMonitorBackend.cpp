#include "platform/gnome/GnomeMonitorBackend.h"

#include "model/LogCategories.h"
#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/MonitorPlaces.h"
#include "platform/gnome/VirtualMonitor.h"
#include "platform/gnome/VirtualMonitorMaker.h"

#include <chrono>
#include <utility>

#include <QDebug>
#include <QTimer>

namespace lumbra {

namespace {

// The producer's size range for a virtual stream ends here.
constexpr std::uint32_t largestSide = 16384;
constexpr double defaultRate = 60;
constexpr std::chrono::milliseconds restoreWait{3000};
constexpr std::chrono::milliseconds busyRetry{100};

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

// The monitor the others' places are measured from: the primary one, else the first, never ours.
const MutterLogicalMonitor* anchorBesides(const MutterDisplayState& state, const MutterLogicalMonitor* ours)
{
    const MutterLogicalMonitor* anchor = nullptr;
    for (const MutterLogicalMonitor& logical : state.logicalMonitors) {
        if (&logical == ours)
            continue;
        if (logical.primary)
            return &logical;
        if (!anchor)
            anchor = &logical;
    }
    return anchor;
}

} // namespace

GnomeMonitorBackend::GnomeMonitorBackend(std::unique_ptr<VirtualMonitorMaker> maker,
                                         std::shared_ptr<GnomeDisplayRegistry> registry,
                                         std::unique_ptr<MonitorPlaces> places)
    : m_maker(std::move(maker)), m_registry(std::move(registry)), m_places(std::move(places))
{}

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
    watch(*id);
    restorePlace(*id);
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
    if (m_maker->resize(*it->second, format)) {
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
    old.reset();
    restorePlace(id);
    return true;
}

void GnomeMonitorBackend::release(std::uint32_t id)
{
    const auto it = m_monitors.find(id);
    if (it == m_monitors.end())
        return;
    if (const std::optional<MutterDisplayState> state = m_maker->currentState())
        rememberPlace(id, *state);
    m_registry->remove(id);
    m_placeKeys.erase(id);
    m_onLost.erase(id);
    m_watches.erase(id);
    m_monitors.erase(it);
}

void GnomeMonitorBackend::setOnLost(std::uint32_t id, std::function<void()> onLost)
{
    if (m_monitors.contains(id))
        m_onLost[id] = std::move(onLost);
}

void GnomeMonitorBackend::releaseAll()
{
    const std::optional<MutterDisplayState> state =
        m_monitors.empty() || m_closed ? std::nullopt : m_maker->currentState();
    for (const auto& [id, monitor] : m_monitors) {
        if (state)
            rememberPlace(id, *state);
        m_registry->remove(id);
    }
    m_placeKeys.clear();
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
    const std::optional<MutterDisplayState> state = m_maker->currentState();
    return state && state->monitor(it->second->monitor()) ? it->second->monitor().connector : QString();
}

std::optional<QRect> GnomeMonitorBackend::geometry(std::uint32_t id) const
{
    const auto it = m_monitors.find(id);
    if (it == m_monitors.end())
        return std::nullopt;
    const std::optional<MutterDisplayState> state = m_maker->currentState();
    const MutterLogicalMonitor* logical = state ? state->logicalMonitorOf(it->second->monitor()) : nullptr;
    if (!logical)
        return std::nullopt;
    rememberPlace(id, *state);
    return state->geometryOf(*logical);
}

void GnomeMonitorBackend::restorePlace(std::uint32_t id)
{
    const auto it = m_monitors.find(id);
    const auto key = m_placeKeys.find(id);
    if (!m_places || it == m_monitors.end() || key == m_placeKeys.end())
        return;
    const std::optional<QPoint> offset = m_places->offsetOf(key->second);
    const std::optional<MutterDisplayState> state = offset ? m_maker->currentState() : std::nullopt;
    if (!state)
        return;
    const MutterLogicalMonitor* anchor =
        anchorBesides(*state, state->logicalMonitorOf(it->second->monitor()));
    if (anchor)
        m_maker->place(it->second->monitor(), QPoint(anchor->x, anchor->y) + *offset);
}

void GnomeMonitorBackend::rememberPlace(std::uint32_t id, const MutterDisplayState& state) const
{
    const auto it = m_monitors.find(id);
    const auto key = m_placeKeys.find(id);
    if (!m_places || it == m_monitors.end() || key == m_placeKeys.end())
        return;
    const MutterLogicalMonitor* ours = state.logicalMonitorOf(it->second->monitor());
    const MutterLogicalMonitor* anchor = ours ? anchorBesides(state, ours) : nullptr;
    if (anchor)
        m_places->remember(key->second, QPoint(ours->x - anchor->x, ours->y - anchor->y));
}

void GnomeMonitorBackend::publish(std::uint32_t id, const VirtualMonitor& monitor)
{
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
