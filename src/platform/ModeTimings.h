#pragma once

#include <cstdint>

namespace lumbra {

/// The timings of one video mode, as RandR takes them.
struct ModeTimings {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t dotClock = 0; ///< Hz
    std::uint32_t hsyncStart = 0;
    std::uint32_t hsyncEnd = 0;
    std::uint32_t htotal = 0;
    std::uint32_t vsyncStart = 0;
    std::uint32_t vsyncEnd = 0;
    std::uint32_t vtotal = 0;
    bool positiveHSync = true;
    bool positiveVSync = false;

    friend bool operator==(const ModeTimings&, const ModeTimings&) = default;
};

} // namespace lumbra
