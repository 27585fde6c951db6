#pragma once

#include "display/MonitorProfile.h"
#include "manager/DisplayList.h"
#include "platform/DisplayQueryService.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <QScreen>
#include <QString>

namespace lumbra {

/// What the program knows of each screen: its display number, the name the user knows it by,
/// and whether a person sees it (every screen but the program's own live displays).
class ScreenLookup final {
public:
    /// \a queries may be null: then no screen has a number and no monitor is listed.
    ScreenLookup(DisplayQueryService* queries, const DisplayList& list);

    /// The display number of \a screen, or nothing.
    std::optional<std::uint32_t> number(const QScreen* screen) const;
    /// The monitor's own name (from its EDID, or a display's given name), else Qt's.
    QString name(const QScreen* screen) const;
    bool isSeen(const QScreen& screen) const;
    /// The online monitors that are not the program's own displays, in the server's order.
    std::vector<MonitorProfile> connectedMonitors() const;

private:
    DisplayQueryService* m_queries;
    const DisplayList& m_list;
};

} // namespace lumbra
