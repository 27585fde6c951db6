#pragma once

#include "platform/ModeTimings.h"

#include <cstdint>
#include <optional>

namespace lumbra {

/// Mode timings by the VESA coordinated timing formula with reduced blanking (its first version),
/// which any output that takes a mode of our own making accepts. The X server is given these
/// timings and the EDID describes them, so that a program reading the EDID expects the mode the
/// display runs.
class CvtTimings final {
public:
    /// The mode of \a width x \a height at \a refresh Hz; nothing for sizes or rates out of range,
    /// and for a pixel clock past what RandR can carry (32 bits of Hz).
    /// The width is kept as given, also when it is not a multiple of the formula's 8-pixel cell,
    /// so the mode is exactly the display's size. The clock is rounded down to 0.25 MHz, so the
    /// rate the mode runs at (refreshOf()) is a little below \a refresh.
    static std::optional<ModeTimings> reducedBlanking(std::uint32_t width, std::uint32_t height,
                                                      double refresh);

    /// The rate \a timings run at.
    static double refreshOf(const ModeTimings& timings);
};

} // namespace lumbra
