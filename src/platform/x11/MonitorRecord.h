#pragma once

#include "platform/x11/ProcessIdentity.h"
#include "platform/x11/ScreenExtent.h"

#include <cstdint>

#include <QByteArray>
#include <QRect>
#include <QString>

namespace lumbra {

/// One monitor that a Lumbra process created, as published on the root window.
struct MonitorRecord {
    QString name;           ///< the X monitor's name
    QString displayName;    ///< the display's own name, in full, as users see it
    std::uint32_t atom = 0; ///< the atom of that name: the display's ID
    ProcessIdentity creator;
    double refreshRate = 0;
    QByteArray edid;
    QRect geometry;
    std::uint32_t widthMM = 0;
    std::uint32_t heightMM = 0;
    /// The screen from before Lumbra's monitors, as the creator found it; its pixels are empty
    /// when unknown.
    ScreenExtent screenBefore;
    friend bool operator==(const MonitorRecord&, const MonitorRecord&) = default;
};

} // namespace lumbra
