#pragma once

#include "display/VirtualDisplay.h"
#include "model/DisplayConfig.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QUuid>

namespace lumbra {

/// One display of the list: live, or kept exactly as it was saved while it cannot be created.
struct ListedDisplay {
    DisplayConfig config;
    /// Null while the display is not live.
    std::shared_ptr<VirtualDisplay> live;
    /// Why it could not be created, in words; empty while it is live.
    QString problem;
    /// The values it is being made again with after an edit: meanwhile it is not live, and config
    /// stays the one saved until these are live.
    std::optional<DisplayConfig> applying;
};

/// The displays in the order they are shown and saved, live or not, and the live ones among them.
class DisplayList final {
public:
    std::vector<ListedDisplay>& entries() { return m_entries; }
    const std::vector<ListedDisplay>& entries() const { return m_entries; }
    /// The live displays, in list order, as of the last changed().
    const std::vector<std::shared_ptr<VirtualDisplay>>& live() const { return m_live; }
    /// The entry of \a id, or null.
    ListedDisplay* find(const QUuid& id);
    /// The records of every entry, in order.
    std::vector<DisplayConfig> configs() const;
    /// The lowest serial, from 1, that no listed display holds.
    std::uint32_t nextSerial() const;
    /// After every change of the entries: the live list follows and onChanged is told.
    void changed();

    std::function<void()> onChanged;

private:
    std::vector<ListedDisplay> m_entries;
    std::vector<std::shared_ptr<VirtualDisplay>> m_live;
};

} // namespace lumbra
