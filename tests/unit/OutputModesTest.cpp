/*
 * Checks how the modes of an output are listed: the refresh rate worked out from the timing, the
 * native flag, and the lookup of the mode being shown. Apart from the first test, all draw on the
 * table in screen, from which OutputModes picks by ID. The native flag follows the output's own
 * preferred count and, when that is zero, the EDID's timing.
 */
#include "platform/x11/OutputModes.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lumbra {

static void PrintTo(const OnlineDisplayMode& m, std::ostream* os)
{
    *os << m.width << "x" << m.height << "@" << m.refreshRate << (m.isNative ? " native" : "");
}

namespace {

using Timing = OutputModes::Timing;

// Mode IDs of the screen below.
constexpr std::uint32_t uhd60 = 0x41;
constexpr std::uint32_t qhd60 = 0x42;
constexpr std::uint32_t qhd144 = 0x43;
constexpr std::uint32_t fhd60 = 0x44;
// Left out of the table below on purpose: a list skips it, and a lookup gives nullopt.
constexpr std::uint32_t unknown = 0x99;

// After ID and size come the pixel clock in Hz and the total width and height with blanking. The
// scan flags are left out, as none of these modes needs them.
const std::vector<Timing> screen = {
    {uhd60, 3840, 2160, 533250000, 4000, 2222},
    {qhd60, 2560, 1440, 241500000, 2720, 1481},
    {qhd144, 2560, 1440, 586590000, 2720, 1497},
    {fhd60, 1920, 1080, 148500000, 2200, 1125},
};

// Uses the tested function itself, so that expected lists match to the last bit; the rates as such
// are checked against plain numbers in the next test. An ID outside the table gives -1, which fits
// no mode.
double rateOf(std::uint32_t id)
{
    for (const Timing& t : screen) {
        if (t.id == id)
            return OutputModes::refreshRate(t);
    }
    return -1;
}

OnlineDisplayMode mode(std::uint32_t w, std::uint32_t h, double rate, bool isNative)
{
    return {w, h, rate, isNative};
}

TEST(OutputModes, RefreshRateFollowsTheTimingAndItsScanFlags)
{
    struct Case {
        Timing timing;
        double expected;
    };
    // The rate is the clock divided by both totals: 241500000 / (2720 × 1481) = 59.951.
    // Interlacing doubles it (30 to 60), double scan halves it (59.940 to 29.970), and together
    // they cancel out. A zero clock or total gives 0 instead of a division by zero.
    const Case cases[] = {
        {{1, 1920, 1080, 148500000, 2200, 1125, false, false}, 60},
        {{2, 2560, 1440, 241500000, 2720, 1481, false, false}, 59.951},
        {{3, 1920, 1080, 74250000, 2200, 1125, true, false}, 60}, // 1080i: two fields a frame
        {{4, 320, 200, 25175000, 800, 525, false, true}, 29.970}, // each line sent twice
        {{5, 640, 480, 25175000, 800, 525, true, true}, 59.940},
        {{6, 8192, 4320, 0, 0, 0, false, false}, 0}, // a virtual server's mode
        {{7, 1024, 768, 65000000, 1344, 0, false, false}, 0},
        {{8, 1024, 768, 65000000, 0, 806, false, false}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(OutputModes::refreshRate(c.timing), c.expected, 0.001) << "mode " << c.timing.id;
}

TEST(OutputModes, ListsTheOutputsModesWithItsPreferredOnesNative)
{
    const DisplayMode edidQhd60 = {2560, 1440, rateOf(qhd60)};
    struct Case {
        const char* what;
        std::vector<std::uint32_t> ids;
        int preferredCount;
        std::optional<DisplayMode> edidPreferred;
        std::vector<OnlineDisplayMode> expected;
    };
    // The preferred modes are the first preferredCount IDs, counted before unknown ones are
    // skipped: with two preferred in {unknown, qhd144, fhd60}, qhd144 is native and fhd60 is not.
    // The EDID's timing must match in size and rate, since qhd60 and qhd144 share a size, but 0.01
    // Hz of difference is allowed. Without a match it goes to the end of the list.
    const Case cases[] = {
        {"the first one preferred",
         {qhd60, fhd60, uhd60},
         1,
         std::nullopt,
         {mode(2560, 1440, rateOf(qhd60), true), mode(1920, 1080, 60, false),
          mode(3840, 2160, rateOf(uhd60), false)}},
        {"two preferred, an unknown mode among them",
         {unknown, qhd144, fhd60},
         2,
         std::nullopt,
         {mode(2560, 1440, rateOf(qhd144), true), mode(1920, 1080, 60, false)}},
        {"none preferred, no EDID", {fhd60}, 0, std::nullopt, {mode(1920, 1080, 60, false)}},
        {"the output's preference wins over the EDID's",
         {fhd60, qhd60},
         1,
         edidQhd60,
         {mode(1920, 1080, 60, true), mode(2560, 1440, rateOf(qhd60), false)}},
        {"the EDID's timing flags the listed mode that is it",
         {qhd144, qhd60, fhd60},
         0,
         DisplayMode{2560, 1440, rateOf(qhd60) + 0.01},
         {mode(2560, 1440, rateOf(qhd144), false), mode(2560, 1440, rateOf(qhd60), true),
          mode(1920, 1080, 60, false)}},
        {"the EDID's timing is added when no listed mode is it",
         {qhd144, fhd60},
         0,
         edidQhd60,
         {mode(2560, 1440, rateOf(qhd144), false), mode(1920, 1080, 60, false),
          mode(2560, 1440, rateOf(qhd60), true)}},
        {"no modes at all but the EDID's", {}, 0, DisplayMode{2560, 1440, 60}, {mode(2560, 1440, 60, true)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputModes(screen, c.ids, c.preferredCount, c.edidPreferred).modes(), c.expected)
            << c.what;
}

TEST(OutputModes, TheCurrentModeIsTheListedOneWithItsFlag)
{
    const OutputModes withEdid(screen, {qhd144, fhd60}, 0, DisplayMode{1920, 1080, 60});
    EXPECT_EQ(withEdid.modeOf(fhd60), mode(1920, 1080, 60, true)) << "native by the EDID";
    EXPECT_EQ(withEdid.modeOf(qhd144), mode(2560, 1440, rateOf(qhd144), false));

    // uhd60 is in the screen's table but not in the output's list, so it is still found, without
    // the native flag. unknown is in neither.
    const OutputModes preferred(screen, {qhd60, fhd60}, 1, std::nullopt);
    EXPECT_EQ(preferred.modeOf(qhd60), mode(2560, 1440, rateOf(qhd60), true));
    EXPECT_EQ(preferred.modeOf(uhd60), mode(3840, 2160, rateOf(uhd60), false))
        << "a CRTC may show a mode that its output does not list";
    EXPECT_EQ(preferred.modeOf(0), std::nullopt) << "no mode";
    EXPECT_EQ(preferred.modeOf(unknown), std::nullopt);
}

} // namespace
} // namespace lumbra
