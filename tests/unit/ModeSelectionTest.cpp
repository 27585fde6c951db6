/*
 * Runs ModeSelection::chosen() over a table of mode lists for a display of at most 3840 × 2160
 * pixels, expecting either the first mode or nothing.
 */
#include "platform/x11/ModeSelection.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumbra {
namespace {

TEST(ModeSelection, TakesTheFirstModeWhenEveryModeFits)
{
    DisplayDescriptor d;
    d.maxPixelsWide = 3840;
    d.maxPixelsHigh = 2160;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<DisplayMode> modes;
        std::optional<DisplayMode> expected;
    };
    // The limits are inclusive: 3840 × 2160 passes, one pixel more on either side does not. A rate
    // of 0 is accepted, but not one that is negative, infinite or NaN. In the last case the first
    // mode would do, yet the second, 4000 wide, makes the whole list fail.
    const Case cases[] = {
        {{{1920, 1080, 60}}, DisplayMode{1920, 1080, 60}},
        {{{3840, 2160, 0}}, DisplayMode{3840, 2160, 0}},
        {{{1280, 720, 30}, {1920, 1080, 60}}, DisplayMode{1280, 720, 30}},
        {{}, std::nullopt},
        {{{3841, 2160, 60}}, std::nullopt},
        {{{3840, 2161, 60}}, std::nullopt},
        {{{0, 1080, 60}}, std::nullopt},
        {{{1920, 0, 60}}, std::nullopt},
        {{{1920, 1080, -1}}, std::nullopt},
        {{{1920, 1080, inf}}, std::nullopt},
        {{{1920, 1080, nan}}, std::nullopt},
        {{{1920, 1080, 60}, {4000, 1080, 60}}, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ModeSelection::chosen(d, DisplaySettings{0, cases[i].modes}), cases[i].expected)
            << "case " << i;
}

} // namespace
} // namespace lumbra
