#pragma once

#include "platform/ProcessIdentity.h"
#include "platform/x11/ScreenExtent.h"

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QRect>
#include <QString>

namespace lumbra {

/// What a display on a spare output changed there, so that all of it can be put back.
struct OutputUse {
    enum class EdidChange { None, Created, Replaced };

    std::uint32_t output = 0;
    std::uint32_t crtc = 0;
    std::uint32_t mode = 0;
    bool modeCreated = false; ///< the mode is ours to destroy
    bool modeAdded = false;   ///< the mode was added to the output by us
    EdidChange edidChange = EdidChange::None;
    QByteArray edidBefore; ///< the output's EDID before ours, when it was replaced
    friend bool operator==(const OutputUse&, const OutputUse&) = default;
};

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
    /// Set for a display on a spare output: then the monitor lists that output, and the geometry is its
    /// CRTC's when recorded.
    std::optional<OutputUse> output;
    friend bool operator==(const MonitorRecord&, const MonitorRecord&) = default;
};

} // namespace lumbra
