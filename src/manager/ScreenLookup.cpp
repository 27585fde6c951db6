/*
 * Ties Qt's screens to the display numbers of the query service and to the displays in the list.
 * The number found by a screen's Qt name is the key for both its shown name and whether it is one
 * of the program's own. Nothing is cached, so each call asks the service again.
 */
#include "manager/ScreenLookup.h"

#include "display/MonitorProfiles.h"

#include <algorithm>
#include <set>

namespace lumbra {

ScreenLookup::ScreenLookup(DisplayQueryService* queries, const DisplayList& list)
    : m_queries(queries), m_list(list)
{}

std::optional<std::uint32_t> ScreenLookup::number(const QScreen* screen) const
{
    if (!screen || !m_queries)
        return std::nullopt;
    return m_queries->screenNumber(screen->name());
}

// Accepts no null screen, unlike number(): the fallback reads the screen's Qt name.
QString ScreenLookup::name(const QScreen* screen) const
{
    const std::optional<std::uint32_t> own = number(screen);
    if (own && m_queries) {
        if (const auto online = m_queries->onlineDisplays()) {
            for (const OnlineDisplay& display : *online) {
                if (display.number == *own && !display.screenName.isEmpty())
                    return display.screenName;
            }
        }
    }
    return screen->name();
}

bool ScreenLookup::isSeen(const QScreen& screen) const
{
    const std::optional<std::uint32_t> own = number(&screen);
    // A screen without a number can't be matched to a live display, so it counts as seen; without
    // a query service that holds for every screen.
    if (!own)
        return true;
    const auto& live = m_list.live();
    return std::none_of(live.begin(), live.end(),
                        [&](const auto& display) { return display->displayID() == *own; });
}

std::vector<MonitorProfile> ScreenLookup::connectedMonitors() const
{
    if (!m_queries)
        return {};
    const std::optional<std::vector<OnlineDisplay>> online = m_queries->onlineDisplays();
    if (!online)
        return {};
    std::set<std::uint32_t> ownNumbers;
    for (const auto& display : m_list.live())
        ownNumbers.insert(display->displayID());
    return MonitorProfiles::connectedMonitors(*online, ownNumbers);
}

} // namespace lumbra
