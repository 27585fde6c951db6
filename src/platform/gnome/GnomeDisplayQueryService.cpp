/*
 * Translates mutter's display state into the program's online displays, and finds which monitor
 * lies behind a Qt screen. connect proves once that the state can be read; after that each query
 * reads it through m_config. Both queries number a monitor the same way, by the registry first and
 * otherwise by MonitorNumbers::foreignNumber, so a number from screenNumber can be looked up among
 * those from onlineDisplays.
 */
#include "platform/gnome/GnomeDisplayQueryService.h"

#include "model/LogCategories.h"
#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/gnome/MonitorNumbers.h"
#include "platform/gnome/MutterBus.h"
#include "platform/gnome/MutterDisplayConfig.h"

#include <algorithm>
#include <cmath>

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace lumbra {

namespace {

// Negative sides become 0 before the cast; a width of -1 would otherwise turn into 4294967295.
OnlineDisplayMode onlineMode(const MutterMonitorMode& mode)
{
    return {static_cast<std::uint32_t>(std::max(mode.width, 0)),
            static_cast<std::uint32_t>(std::max(mode.height, 0)), mode.refreshRate, mode.isPreferred};
}

// Where Qt shows \a screen, in the X screen's pixels. Qt scales a screen's size by its device
// pixel ratio but keeps its position as the server gives it.
QRect nativeGeometry(const QScreen& screen)
{
    const QRect geometry = screen.geometry();
    // A geometry of 1280x720 at ratio 1.5 gives 1920x1080, while the corner is left unscaled.
    const double ratio = screen.devicePixelRatio();
    return QRect(geometry.topLeft(), QSize(static_cast<int>(std::lround(geometry.width() * ratio)),
                                           static_cast<int>(std::lround(geometry.height() * ratio))));
}

// For example, a width of 667 at ratio 1.5 is 1000.5, which nativeGeometry rounds to 1001; that
// still matches a monitor 1000 wide.
bool sameSize(QSize a, QSize b)
{
    // A fractional scale rounds either way.
    return std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1;
}

} // namespace

std::unique_ptr<GnomeDisplayQueryService>
GnomeDisplayQueryService::connect(std::shared_ptr<GnomeDisplayRegistry> registry)
{
    Result<std::shared_ptr<MutterBus>> bus = MutterBus::open();
    if (!bus) {
        qCInfo(lcGnome).noquote() << "No GNOME display configuration:" << bus.reason();
        return nullptr;
    }
    if (!registry)
        return nullptr;
    // A trial reading through a temporary config: an open bus alone does not show that a
    // compositor answers there. The state itself is dropped.
    if (const Result<MutterDisplayState> state = MutterDisplayConfig(bus.value()).readState(); !state) {
        qCInfo(lcGnome).noquote() << "No GNOME display configuration:" << state.reason();
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<GnomeDisplayQueryService>(
        new GnomeDisplayQueryService(std::move(bus.value()), std::move(registry)));
}

// m_config is built from the member m_bus, as the parameter has been moved from by then; this
// relies on m_bus being declared first.
GnomeDisplayQueryService::GnomeDisplayQueryService(std::shared_ptr<MutterBus> bus,
                                                   std::shared_ptr<GnomeDisplayRegistry> registry)
    : m_bus(std::move(bus)), m_config(std::make_unique<MutterDisplayConfig>(m_bus)),
      m_registry(std::move(registry))
{}

GnomeDisplayQueryService::~GnomeDisplayQueryService() = default;

std::optional<std::vector<OnlineDisplay>> GnomeDisplayQueryService::onlineDisplays()
{
    // Nothing means that the state could not be read, whereas an empty list means that no monitor
    // is in use.
    const std::optional<MutterDisplayState> state = m_config->currentState();
    if (!state)
        return std::nullopt;
    std::vector<OnlineDisplay> displays;
    for (const MutterMonitor& monitor : state->monitors) {
        // A connected monitor that is switched off belongs to no logical monitor.
        const MutterMonitorMode* current = monitor.currentMode();
        if (!current || !state->logicalMonitorOf(monitor.key))
            continue;
        OnlineDisplay& display = displays.emplace_back();
        // These are two separate locked lookups, so the display may be removed between them. It
        // then keeps its own number but is named as the compositor names it.
        const std::optional<std::uint32_t> own = m_registry->numberOf(monitor.key);
        const std::optional<GnomeDisplayRegistry::Display> record =
            own ? m_registry->find(*own) : std::nullopt;
        display.number = own ? *own : MonitorNumbers::foreignNumber(monitor.key);
        // The compositor names every virtual monitor alike; Lumbra's carry the name they were given.
        if (record && !record->name.isEmpty())
            display.screenName = record->name;
        else
            display.screenName = monitor.displayName.isEmpty() ? monitor.key.connector : monitor.displayName;
        display.vendorNumber = MonitorNumbers::vendorNumber(monitor.key.vendor);
        display.modelNumber = MonitorNumbers::parsedNumber(monitor.key.product);
        display.widthMM = monitor.widthMM;
        display.heightMM = monitor.heightMM;
        for (const MutterMonitorMode& mode : monitor.modes)
            display.modes.push_back(onlineMode(mode));
        display.currentMode = onlineMode(*current);
        display.pixelSize = QSize(current->width, current->height);
    }
    return displays;
}

std::optional<std::uint32_t> GnomeDisplayQueryService::screenNumber(const QString& screenName)
{
    // Qt has no screens to list before the application object exists.
    if (!qGuiApp || screenName.isEmpty())
        return std::nullopt;
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto screen = std::find_if(screens.begin(), screens.end(),
                                     [&](const QScreen* s) { return s->name() == screenName; });
    if (screen == screens.end())
        return std::nullopt;
    const QRect geometry = nativeGeometry(**screen);
    const std::optional<MutterDisplayState> state = m_config->currentState();
    if (!state)
        return std::nullopt;
    // The corner must match exactly and only the size has slack, so two monitors of equal size are
    // told apart by their place.
    for (const MutterLogicalMonitor& logical : state->logicalMonitors) {
        const std::optional<QRect> place = state->geometryOf(logical);
        if (!place || place->topLeft() != geometry.topLeft() || !sameSize(place->size(), geometry.size()))
            continue;
        // Monitors that mirror each other share a logical monitor; the first stands for them.
        const MutterMonitorKey& key = logical.monitors.front();
        return m_registry->numberOf(key).value_or(MonitorNumbers::foreignNumber(key));
    }
    return std::nullopt;
}

} // namespace lumbra
