#pragma once

#include "model/DisplayConfig.h"

namespace lumbra {

/// A display's proportions as its previews keep them.
class DisplayAspect final {
public:
    /// Height over width.
    static double heightPerWidth(const DisplayConfig& config);
    /// The height of a picture \a width wide, not rounded.
    static double height(const DisplayConfig& config, double width);
    /// height(), rounded to whole points.
    static int roundedHeight(const DisplayConfig& config, double width);
};

} // namespace lumbra
