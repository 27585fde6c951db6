#pragma once

#include "platform/x11/ModeTimings.h"

#include <optional>

namespace lumbra {

/// Mode timings by the VESA coordinated timing formula with reduced blanking (its first version),
/// which any output that takes a mode of our own making accepts.
class CvtTimings final {
public:
    /// The mode of \a width x \a height at \a refresh Hz; nothing for sizes or rates out of range.
    /// The width is kept as given, also when it is not a multiple of the formula's 8-pixel cell,
    /// so the mode is exactly the display's size.
    static std::optional<ModeTimings> reducedBlanking(std::uint32_t width, std::uint32_t height,
                                                      double refresh);
};

} // namespace lumbra
