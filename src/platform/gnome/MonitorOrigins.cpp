/*
 * Answers where a monitor's corner lies from a cached compositor state that a change signal marks
 * stale. A query first delivers the signals waiting on the private bus, then reads the state again
 * if one of them, or the initial flag, asks for it.
 */
#include "platform/gnome/MonitorOrigins.h"

#include "platform/gnome/GioSignalSubscription.h"
#include "platform/gnome/MutterBus.h"

namespace lumbra {

std::unique_ptr<MonitorOrigins> MonitorOrigins::connect()
{
    Result<std::shared_ptr<MutterBus>> bus = MutterBus::open();
    if (!bus)
        return nullptr;
    return std::unique_ptr<MonitorOrigins>(new MonitorOrigins(std::move(bus.value())));
}

MonitorOrigins::MonitorOrigins(std::shared_ptr<MutterBus> bus)
    : m_bus(std::move(bus)), m_config(m_bus),
      // Before the first read, so that no change after it goes unseen.
      m_watch(m_config.watchChangesInWaits([this] { m_stale = true; }))
{}

MonitorOrigins::~MonitorOrigins() = default;

std::optional<QPoint> MonitorOrigins::originOf(const MutterMonitorKey& monitor)
{
    m_bus->deliverPending();
    if (m_stale) {
        m_state = m_config.currentState();
        // A failed read leaves the flag set, so the next query tries again.
        m_stale = !m_state;
    }
    const MutterLogicalMonitor* logical = m_state ? m_state->logicalMonitorOf(monitor) : nullptr;
    if (!logical || logical->scale != 1 || logical->transform != 0)
        return std::nullopt;
    return QPoint(logical->x, logical->y);
}

} // namespace lumbra
