/*
 * Keeps a table from display number to output and size behind one lock. The methods take the lock
 * for their own work, directly or through find(), and hand back copies, so a result stays valid
 * after a later update() or remove(). Two calls in a row are not one step: a display may go
 * between them.
 */
#include "platform/sway/SwayDisplayRegistry.h"

namespace lumbra {

std::optional<std::uint32_t> SwayDisplayRegistry::add(Display display)
{
    const std::lock_guard lock(m_mutex);
    // Past this check at least one number is free, without which the search below would not end.
    if (m_displays.size() >= lastOwnNumber)
        return std::nullopt;
    // Counting on from the last number given, so that a display's number is not soon another's.
    std::uint32_t number = m_lastNumber;
    // Goes up by one, and from 0x7fffffff back to 1, so 0 is never given. With 1 and 2 recorded
    // and 3 just removed, the next is 4.
    do {
        number = number >= lastOwnNumber ? 1 : number + 1;
    } while (m_displays.count(number) > 0);
    m_lastNumber = number;
    m_displays.emplace(number, std::move(display));
    return number;
}

void SwayDisplayRegistry::update(std::uint32_t displayID, Display display)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_displays.find(displayID);
    if (it != m_displays.end())
        it->second = std::move(display);
}

void SwayDisplayRegistry::remove(std::uint32_t displayID)
{
    const std::lock_guard lock(m_mutex);
    m_displays.erase(displayID);
}

std::optional<SwayDisplayRegistry::Display> SwayDisplayRegistry::find(std::uint32_t displayID) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_displays.find(displayID);
    return it == m_displays.end() ? std::nullopt : std::optional<Display>(it->second);
}

std::optional<std::uint32_t> SwayDisplayRegistry::numberOf(const QString& output) const
{
    const std::lock_guard lock(m_mutex);
    for (const auto& [number, display] : m_displays) {
        if (display.output == output)
            return number;
    }
    return std::nullopt;
}

std::vector<std::uint32_t> SwayDisplayRegistry::liveDisplays()
{
    const std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> numbers;
    for (const auto& entry : m_displays)
        numbers.push_back(entry.first);
    return numbers;
}

QString SwayDisplayRegistry::outputNameOf(std::uint32_t displayID)
{
    // find() takes the lock and the mutex is not recursive, so it must not be held here.
    const std::optional<Display> display = find(displayID);
    return display ? display->output : QString();
}

QSize SwayDisplayRegistry::pixelSize(std::uint32_t displayID)
{
    const std::optional<Display> display = find(displayID);
    return display ? display->pixelSize : QSize();
}

} // namespace lumbra
