#pragma once

#include <chrono>
#include <cstdint>

namespace lumbra {

/// A rate of num frames every denom seconds, as a video format states it (60/1, 30000/1001).
struct FrameRate {
    std::int32_t num = 60;
    std::int32_t denom = 1;

    /// The time between two frames at this rate; zero when the rate is not positive.
    constexpr std::chrono::nanoseconds interval() const
    {
        if (num <= 0 || denom <= 0)
            return std::chrono::nanoseconds::zero();
        return std::chrono::nanoseconds(std::chrono::seconds(denom)) / num;
    }

    friend bool operator==(const FrameRate&, const FrameRate&) = default;
};

} // namespace lumbra
