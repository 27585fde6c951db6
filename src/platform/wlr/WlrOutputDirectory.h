#pragma once

#include <cstdint>
#include <vector>

#include <QSize>
#include <QString>

namespace lumbra {

/// Where a capture through wlroots' protocols finds the live displays: each one is an output of the
/// compositor, known to Wayland clients by its name.
class WlrOutputDirectory {
public:
    virtual ~WlrOutputDirectory() = default;

    /// The IDs of the displays that are live now, in no particular order.
    virtual std::vector<std::uint32_t> liveDisplays() = 0;
    /// The compositor's name of the live display's output (such as "HEADLESS-2"); empty when the
    /// display is not live.
    virtual QString outputNameOf(std::uint32_t displayID) = 0;
    /// The display's current size in pixels; empty when there is no such display.
    virtual QSize pixelSize(std::uint32_t displayID) = 0;
};

} // namespace lumbra
