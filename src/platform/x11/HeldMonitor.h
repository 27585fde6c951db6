#pragma once

#include "platform/DisplayDescriptor.h"
#include "platform/x11/MonitorRecord.h"

#include <cstdint>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QRect>
#include <QString>

namespace lumbra {

/// A display that this process holds on the X server: a RandR monitor, or a spare output it drives.
struct HeldMonitor {
    std::uint32_t atom = 0;
    QString name;
    DisplayDescriptor descriptor;
    QRect geometry;
    std::uint32_t widthMM = 0;
    std::uint32_t heightMM = 0;
    double refreshRate = 0;
    QByteArray edid;
    std::optional<OutputUse> output;
    int outputRepairs = 0;   ///< times its output was found changed by someone else and set again
    bool outputLost = false; ///< someone else kept changing its output: it is theirs now
    std::function<void()> onLost;
};

} // namespace lumbra
