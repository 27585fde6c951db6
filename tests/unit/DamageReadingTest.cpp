#include "platform/DamageReading.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

const QSize frame(1280, 720);

struct Case {
    const char* name;
    std::optional<QPoint> origin;
    /// Frames sent one after another to the same reading; only the last one's answer is checked.
    std::vector<std::vector<QRect>> frames;
    std::optional<std::vector<QRect>> changed; ///< nothing: the whole frame
};

class DamageReadingTest : public ::testing::TestWithParam<Case> {};

TEST_P(DamageReadingTest, ReadsDamageIntoTheFramesPixelsOrTakesTheWholeFrame)
{
    const Case& c = GetParam();
    DamageReading reading;
    reading.setOrigin(c.origin);
    std::optional<std::vector<QRect>> changed;
    for (const std::vector<QRect>& sent : c.frames)
        changed = reading.changed(sent, frame);
    EXPECT_EQ(changed, c.changed);
}

const QPoint right(1280, 0);
// A display wider than the one left of it: the two readings overlap from x 1280 to 1920.
const QPoint overlapping(640, 0);

INSTANTIATE_TEST_SUITE_P(
    Frames, DamageReadingTest,
    ::testing::Values(
        Case{"nothingChanged", right, {{}}, std::vector<QRect>{}},
        Case{"atTheLayoutsOriginAsSent",
             QPoint(0, 0),
             {{QRect(5, 5, 10, 10)}},
             std::vector{QRect(5, 5, 10, 10)}},
        Case{"placedInTheLayout", right, {{QRect(1290, 5, 10, 10)}}, std::vector{QRect(10, 5, 10, 10)}},
        Case{"placedAboveAndLeft",
             QPoint(-1280, -720),
             {{QRect(-1270, -715, 10, 10)}},
             std::vector{QRect(10, 5, 10, 10)}},
        Case{"inTheFramesOwnPixels", right, {{QRect(5, 5, 10, 10)}}, std::vector{QRect(5, 5, 10, 10)}},
        Case{"placeNotKnown", std::nullopt, {{QRect(1290, 5, 10, 10)}}, std::nullopt},
        Case{"placeNotKnownFramesOwn", std::nullopt, {{QRect(5, 5, 10, 10)}}, std::nullopt},
        // mutter 48's whole redraw comes at 0,0 however the rest is placed.
        Case{"wholeRedrawInTheFrame", right, {{QRect(QPoint(0, 0), frame)}}, std::nullopt},
        Case{"wholeRedrawInTheLayout", right, {{QRect(right, frame)}}, std::nullopt},
        Case{"fitsNeitherReading", right, {{QRect(1270, 5, 20, 10)}}, std::nullopt},
        Case{"oneOfSeveralOutside", right, {{QRect(1290, 5, 10, 10), QRect(2600, 5, 10, 10)}}, std::nullopt},
        Case{"overlapNotYetTold", overlapping, {{QRect(700, 5, 10, 10)}}, std::nullopt},
        Case{"overlapAfterTheLayoutWasTold",
             overlapping,
             {{QRect(1500, 5, 10, 10)}, {QRect(700, 5, 10, 10)}},
             std::vector{QRect(60, 5, 10, 10)}},
        Case{"overlapAfterTheFrameWasTold",
             overlapping,
             {{QRect(5, 5, 10, 10)}, {QRect(700, 5, 10, 10)}},
             std::vector{QRect(700, 5, 10, 10)}},
        // Once told, a stream keeps its reading: the other one is no longer taken.
        Case{"toldThenTheOtherReading",
             right,
             {{QRect(1290, 5, 10, 10)}, {QRect(5, 5, 10, 10)}},
             std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DamageReading, ANewPlaceIsLearntAfresh)
{
    DamageReading reading;
    reading.setOrigin(QPoint(640, 0));
    ASSERT_EQ(reading.changed({QRect(1500, 5, 10, 10)}, frame), std::vector{QRect(860, 5, 10, 10)});
    // What was learnt at the old place may have come from a place already stale.
    reading.setOrigin(QPoint(600, 0));
    EXPECT_EQ(reading.changed({QRect(700, 5, 10, 10)}, frame), std::nullopt);
    reading.setOrigin(QPoint(600, 0));
    EXPECT_EQ(reading.changed({QRect(1500, 5, 10, 10)}, frame), std::vector{QRect(900, 5, 10, 10)});
}

} // namespace
} // namespace lumbra
