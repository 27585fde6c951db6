#include "manager/DisplayList.h"

#include <algorithm>

namespace lumbra {

ListedDisplay* DisplayList::find(const QUuid& id)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const ListedDisplay& entry) { return entry.config.id == id; });
    return it == m_entries.end() ? nullptr : &*it;
}

std::vector<DisplayConfig> DisplayList::configs() const
{
    std::vector<DisplayConfig> configs;
    configs.reserve(m_entries.size());
    for (const ListedDisplay& entry : m_entries)
        configs.push_back(entry.config);
    return configs;
}

std::uint32_t DisplayList::nextSerial() const
{
    // A display kept while it cannot be created holds its serial too: it may come back. Sorted
    // once, so that a long list costs no more than its sort.
    std::vector<std::uint32_t> taken;
    taken.reserve(m_entries.size());
    for (const ListedDisplay& entry : m_entries)
        taken.push_back(entry.config.serial);
    std::sort(taken.begin(), taken.end());
    std::uint32_t next = 1;
    for (const std::uint32_t serial : taken) {
        if (serial > next)
            break;
        if (serial == next)
            ++next;
    }
    return next;
}

void DisplayList::changed()
{
    m_live.clear();
    for (const ListedDisplay& entry : m_entries) {
        if (entry.live)
            m_live.push_back(entry.live);
    }
    if (onChanged)
        onChanged();
}

} // namespace lumbra
