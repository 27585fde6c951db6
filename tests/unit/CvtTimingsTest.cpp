/*
 * Checks the reduced-blanking timings computed from a width, a height and a refresh rate, which
 * come back as an optional that is empty for refused input. One test compares whole modes with a
 * table; the others pin single rules on odd sizes, refusals and the lowest pixel clock. The tests
 * share no state, so their order does not matter.
 */
#include "platform/CvtTimings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumbra {
namespace {

// Published reduced-blanking timings (VESA DMT / cvt -r).
TEST(CvtTimings, MatchesTheKnownReducedBlankingModes)
{
    struct Case {
        std::uint32_t width, height;
        double refresh;
        std::uint32_t dotClock, hsyncStart, hsyncEnd, htotal, vsyncStart, vsyncEnd, vtotal;
    };
    // In the first row 1920 + 48 + 32 + 80 gives the total of 2080, and 2080 × 1111 × 60 =
    // 138,652,800 Hz goes down to the 0.25 MHz step below it, 138,500,000. The vertical sync tells
    // the aspect ratio: 5 lines for 16:9, 6 for 16:10, 4 for 4:3.
    const Case cases[] = {
        {1920, 1080, 60, 138'500'000, 1968, 2000, 2080, 1083, 1088, 1111},
        {1280, 720, 60, 64'000'000, 1328, 1360, 1440, 723, 728, 741},
        {2560, 1440, 60, 241'500'000, 2608, 2640, 2720, 1443, 1448, 1481},
        {1920, 1200, 60, 154'000'000, 1968, 2000, 2080, 1203, 1209, 1235},
        {3840, 2160, 60, 533'250'000, 3888, 3920, 4000, 2163, 2168, 2222},
        {1024, 768, 60, 56'000'000, 1072, 1104, 1184, 771, 775, 790},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "@" << c.refresh);
        const std::optional<ModeTimings> t = CvtTimings::reducedBlanking(c.width, c.height, c.refresh);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width, c.width);
        EXPECT_EQ(t->height, c.height);
        EXPECT_EQ(t->dotClock, c.dotClock);
        EXPECT_EQ(t->hsyncStart, c.hsyncStart);
        EXPECT_EQ(t->hsyncEnd, c.hsyncEnd);
        EXPECT_EQ(t->htotal, c.htotal);
        EXPECT_EQ(t->vsyncStart, c.vsyncStart);
        EXPECT_EQ(t->vsyncEnd, c.vsyncEnd);
        EXPECT_EQ(t->vtotal, c.vtotal);
        EXPECT_TRUE(t->positiveHSync);
        EXPECT_FALSE(t->positiveVSync);
    }
}

TEST(CvtTimings, KeepsAnOddWidthAndGivesTenSyncLinesToAnOddRatio)
{
    // 1366 is no multiple of 8, yet the total is just 1366 + 160.
    const std::optional<ModeTimings> t = CvtTimings::reducedBlanking(1366, 771, 60);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 1366u);
    EXPECT_EQ(t->htotal, 1526u);
    EXPECT_EQ(t->vsyncEnd - t->vsyncStart, 10u);
}

TEST(CvtTimings, RefusesWhatNoModeCanBe)
{
    EXPECT_FALSE(CvtTimings::reducedBlanking(0, 1080, 60));
    EXPECT_FALSE(CvtTimings::reducedBlanking(1920, 0, 60));
    EXPECT_FALSE(CvtTimings::reducedBlanking(40000, 1080, 60));
    EXPECT_FALSE(CvtTimings::reducedBlanking(1920, 1080, 0));
    // NaN compares false with everything, so a plain "refresh <= 0" test would let it through.
    EXPECT_FALSE(CvtTimings::reducedBlanking(1920, 1080, std::nan("")));
    // A pixel clock past the 32 bits of Hz that RandR carries.
    EXPECT_FALSE(CvtTimings::reducedBlanking(8192, 8192, 1000));
}

TEST(CvtTimings, GivesASmallSlowModeTenMegahertzByALongerBackPorch)
{
    // With the usual 160 blanking pixels, 480 × 240 active lines × 24 Hz is only about 2.8 MHz, so
    // the line has to grow to reach 10 MHz.
    const std::optional<ModeTimings> t = CvtTimings::reducedBlanking(320, 240, 24);
    ASSERT_TRUE(t);
    EXPECT_GE(t->dotClock, 10'000'000u);
    EXPECT_EQ(t->dotClock % 250'000, 0u) << "whole 0.25 MHz steps";
    EXPECT_EQ(t->htotal % 8, 0u);
    EXPECT_GT(t->htotal, 320u + 160u);
    EXPECT_EQ(t->hsyncStart, 320u + 48u) << "the front porch and the sync stay";
    EXPECT_EQ(t->hsyncEnd, 320u + 48u + 32u);
    // The tolerance is what one 0.25 MHz clock step changes in the refresh rate: at 10 MHz, 0.6
    // Hz.
    EXPECT_NEAR(CvtTimings::refreshOf(*t), 24, 24 * 0.25e6 / t->dotClock);
}

} // namespace
} // namespace lumbra
