/*
 * Keeps the table of live displays, from which their numbers, streams and sizes are looked up. add
 * hands out the number that the other calls take, and an entry stays until remove. Each access to
 * the table holds m_mutex, while originOf reads its entry first and then asks MonitorOrigins
 * without the lock.
 */
#include "platform/gnome/GnomeDisplayRegistry.h"

#include "platform/gnome/MonitorNumbers.h"
#include "platform/gnome/MonitorOrigins.h"

namespace lumbra {

GnomeDisplayRegistry::GnomeDisplayRegistry() = default;
GnomeDisplayRegistry::~GnomeDisplayRegistry() = default;

std::optional<std::uint32_t> GnomeDisplayRegistry::add(Display display)
{
    const std::lock_guard lock(m_mutex);
    // Also what lets the loop below end: with fewer entries than numbers, one is free.
    if (m_displays.size() >= MonitorNumbers::lastOwnNumber)
        return std::nullopt;
    // Counting on rather than reusing the lowest free number keeps a number from naming a new
    // display right after an old one went.
    do {
        // After 3, with 4 still in use, the next number is 5; after lastOwnNumber it is 1 again,
        // so 0 is not given out.
        m_lastNumber = m_lastNumber >= MonitorNumbers::lastOwnNumber ? 1 : m_lastNumber + 1;
    } while (m_displays.contains(m_lastNumber));
    m_displays.emplace(m_lastNumber, std::move(display));
    return m_lastNumber;
}

void GnomeDisplayRegistry::update(std::uint32_t displayID, Display display)
{
    const std::lock_guard lock(m_mutex);
    // An unknown number is ignored, so a late update cannot bring back a removed display.
    const auto it = m_displays.find(displayID);
    if (it != m_displays.end())
        it->second = std::move(display);
}

void GnomeDisplayRegistry::remove(std::uint32_t displayID)
{
    const std::lock_guard lock(m_mutex);
    m_displays.erase(displayID);
}

std::optional<GnomeDisplayRegistry::Display> GnomeDisplayRegistry::find(std::uint32_t displayID) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_displays.find(displayID);
    if (it == m_displays.end())
        return std::nullopt;
    // A copy, which the caller can use after the lock is released.
    return it->second;
}

std::optional<std::uint32_t> GnomeDisplayRegistry::numberOf(const MutterMonitorKey& monitor) const
{
    const std::lock_guard lock(m_mutex);
    for (const auto& [number, display] : m_displays) {
        if (display.monitor == monitor)
            return number;
    }
    return std::nullopt;
}

std::vector<std::uint32_t> GnomeDisplayRegistry::liveDisplays()
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> numbers;
    for (const auto& [number, display] : m_displays)
        numbers.push_back(number);
    return numbers;
}

std::weak_ptr<PipeWireStream> GnomeDisplayRegistry::streamOf(std::uint32_t displayID)
{
    // find takes the lock itself; holding m_mutex here as well would deadlock.
    const std::optional<Display> display = find(displayID);
    return display ? display->stream : std::weak_ptr<PipeWireStream>();
}

QSize GnomeDisplayRegistry::pixelSize(std::uint32_t displayID)
{
    const std::optional<Display> display = find(displayID);
    return display ? display->pixelSize : QSize();
}

std::optional<QPoint> GnomeDisplayRegistry::originOf(std::uint32_t displayID)
{
    const std::optional<Display> display = find(displayID);
    if (!display)
        return std::nullopt;
    // Connecting is tried once: if it gives null, later calls answer nothing without trying again.
    if (!m_originsTried) {
        m_originsTried = true;
        m_origins = MonitorOrigins::connect();
    }
    return m_origins ? m_origins->originOf(display->monitor) : std::nullopt;
}

} // namespace lumbra
