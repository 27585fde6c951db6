/*
 * Checks the time between frames worked out from a rate given as a fraction, down to the
 * nanosecond.
 */
#include "platform/FrameRate.h"

#include <gtest/gtest.h>

using namespace lumbra;
using namespace std::chrono_literals;

TEST(FrameRateTest, IntervalIsDenomOverNumSecondsAndZeroForRatesThatAreNotPositive)
{
    struct Case {
        FrameRate rate;
        std::chrono::nanoseconds interval;
    };
    // Parts of a nanosecond are cut off, not rounded: 1,000,000,000 / 60 = 16,666,666.67 gives
    // 16,666,666.
    const Case cases[] = {
        {{60, 1}, 16'666'666ns},
        {{30000, 1001}, 33'366'666ns}, // NTSC's 29.97, not rounded to 30
        {{1, 2}, 2s},
        {{0, 1}, 0ns},
        {{-3, 1}, 0ns},
        {{60, 0}, 0ns},
        {{60, -1}, 0ns},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rate.interval(), c.interval) << c.rate.num << "/" << c.rate.denom;
}
