#pragma once

#include "platform/DisplayDescriptor.h"

#include <optional>

namespace lumbra {

/// Picks the mode a virtual monitor takes from the settings given to it.
class ModeSelection final {
public:
    /// The first mode of \a settings, or nothing when the settings cannot be met: no modes, or a
    /// mode of zero size, larger than the descriptor's maximum, or with a rate that is negative
    /// or not finite. A monitor has one size at a time, so later modes are only checked.
    static std::optional<DisplayMode> chosen(const DisplayDescriptor& descriptor,
                                             const DisplaySettings& settings);
};

} // namespace lumbra
