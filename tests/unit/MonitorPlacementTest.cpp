/*
 * Checks where a new monitor goes on an X11 screen and how large the framebuffer must then be.
 * MonitorPlacement::place() looks for a free spot in rows from the top left, and fits() judges a
 * single spot; the random test holds the first against the second. FramebufferPlan is tested for
 * growing to hold a monitor and for shrinking to what is still in use.
 */
#include "platform/x11/MonitorPlacement.h"
#include "platform/x11/FramebufferPlan.h"

#include <gtest/gtest.h>

#include <random>

namespace lumbra {
namespace {

const QSize maxScreen(8192, 4320);
const QRect physical(0, 0, 1920, 1080);

// No expected rectangle means that there is no room or that the size is empty.
struct PlacementCase {
    const char* label;
    std::vector<QRect> occupied;
    QSize size;
    std::optional<QRect> expected;
};

class MonitorPlacementTable : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(MonitorPlacementTable, PlacesBesideTheMonitors)
{
    const PlacementCase& c = GetParam();
    EXPECT_EQ(MonitorPlacement::place(c.size, c.occupied, maxScreen), c.expected);
}

// RowFullSoNextRow, for example: the monitors end at x = 1920 + 3840 = 5760, and another 3840
// would reach 9600, past the width of 8192. The monitor therefore goes to x = 0 at y = 2160, below
// the taller of the two. In RowsFullAndNoRoomBelow both rows end at 8000, so 300 more do not fit
// beside them, and the second row already ends at 2200 + 2120 = 4320, the full height.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorPlacementTable,
    ::testing::Values(PlacementCase{"EmptyScreen", {}, {1920, 1080}, QRect(0, 0, 1920, 1080)},
                      PlacementCase{"RightOfOne", {physical}, {1280, 720}, QRect(1920, 0, 1280, 720)},
                      PlacementCase{"RightOfTheRightmostInTheRow",
                                    {physical, QRect(1920, 0, 2560, 1440), QRect(0, 1440, 500, 500)},
                                    {1920, 1080},
                                    QRect(4480, 0, 1920, 1080)},
                      PlacementCase{"RowFullSoNextRow",
                                    {physical, QRect(1920, 0, 3840, 2160)},
                                    {3840, 2160},
                                    QRect(0, 2160, 3840, 2160)},
                      PlacementCase{"NextRowStartsAfterTheTallerMonitorsThere",
                                    {physical, QRect(1920, 0, 3840, 2160), QRect(0, 2160, 3840, 2160)},
                                    {3840, 2160},
                                    QRect(3840, 2160, 3840, 2160)},
                      PlacementCase{"ExactlyTheRemainingWidth",
                                    {physical},
                                    {8192 - 1920, 4320},
                                    QRect(1920, 0, 6272, 4320)},
                      PlacementCase{"TallerThanTheScreen", {}, {8192, 8192}, std::nullopt},
                      PlacementCase{"NothingLeft", {QRect(0, 0, 8192, 4320)}, {1, 1}, std::nullopt},
                      PlacementCase{"RowsFullAndNoRoomBelow",
                                    {QRect(0, 0, 8000, 2200), QRect(0, 2200, 8000, 2120)},
                                    {300, 300},
                                    std::nullopt},
                      PlacementCase{"EmptySize", {physical}, {0, 1080}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MonitorPlacement, NeverOverlapsAndStaysOnScreen)
{
    // A fixed seed gives the generator the same sequence at every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(200, 3000);
    for (int run = 0; run < 50; ++run) {
        std::vector<QRect> occupied = {physical};
        // Ends by itself: each monitor placed takes at least 200 × 200 pixels of a finite screen,
        // and an overlap stops the test at once.
        for (;;) {
            const QSize size(side(random), side(random));
            const std::optional<QRect> placed = MonitorPlacement::place(size, occupied, maxScreen);
            if (!placed)
                break;
            ASSERT_EQ(placed->size(), size);
            ASSERT_TRUE(MonitorPlacement::fits(*placed, occupied, maxScreen))
                << "run " << run << ": " << placed->x() << "," << placed->y() << " " << size.width() << "x"
                << size.height();
            occupied.push_back(*placed);
        }
        // Guards against a run that proves nothing. The first monitor has room beside the physical
        // one, as 1920 + 3000 is below 8192 and 3000 below 4320.
        EXPECT_GT(occupied.size(), 1u) << "run " << run;
    }
}

TEST(MonitorPlacement, FitsOnlyFreeSpaceInsideTheScreen)
{
    const std::vector<QRect> occupied = {physical};
    EXPECT_TRUE(MonitorPlacement::fits(QRect(1920, 0, 100, 100), occupied, maxScreen)) << "touching edges";
    // The physical monitor covers columns 0 to 1919, so starting at 1919 shares one column with it
    // while starting at 1920 only touches.
    EXPECT_FALSE(MonitorPlacement::fits(QRect(1919, 0, 100, 100), occupied, maxScreen));
    // 8100 + 100 is 8200, past the width of 8192; in the next case 4300 + 100 is 4400, past the
    // height of 4320.
    EXPECT_FALSE(MonitorPlacement::fits(QRect(8100, 0, 100, 100), occupied, maxScreen));
    EXPECT_FALSE(MonitorPlacement::fits(QRect(2000, 4300, 100, 100), occupied, maxScreen));
    EXPECT_FALSE(MonitorPlacement::fits(QRect(-1, 1200, 100, 100), occupied, maxScreen));
}

TEST(FramebufferPlan, GrowsToHoldTheMonitor)
{
    // Each side grows on its own to the monitor's far edge: the width to 1920 + 1280 = 3200, while
    // the height stays 1080 because 720 is less. In the last case the monitor lies inside already
    // and nothing changes.
    EXPECT_EQ(FramebufferPlan::grownFor({1920, 1080}, QRect(1920, 0, 1280, 720)), QSize(3200, 1080));
    EXPECT_EQ(FramebufferPlan::grownFor({1920, 1080}, QRect(0, 1080, 3840, 2160)), QSize(3840, 3240));
    EXPECT_EQ(FramebufferPlan::grownFor({5000, 3000}, QRect(10, 10, 100, 100)), QSize(5000, 3000));
}

TEST(FramebufferPlan, ShrinksToWhatIsInUseButNotBelowTheFloor)
{
    struct Case {
        std::vector<QRect> inUse;
        QSize floor;
        QSize minimum;
        QSize expected;
    };
    const QSize current(5760, 2160);
    // Each side becomes the largest of the used extent, the floor and the minimum, but no more
    // than it is now. With nothing in use and a floor of 1 × 1, the minimum of 320 × 200 decides;
    // monitors reaching 8000 × 4000 leave the current 5760 × 2160.
    const Case cases[] = {
        {{physical}, {1920, 1080}, {1, 1}, {1920, 1080}},
        {{physical, QRect(1920, 0, 1280, 720)}, {1920, 1080}, {1, 1}, {3200, 1080}},
        {{physical}, {2560, 1440}, {1, 1}, {2560, 1440}},
        {{}, {1, 1}, {320, 200}, {320, 200}},
        {{QRect(0, 0, 8000, 4000)}, {1, 1}, {1, 1}, current}, // never grows
    };
    for (const Case& c : cases)
        EXPECT_EQ(FramebufferPlan::shrunkFor(current, c.inUse, c.floor, c.minimum), c.expected);
}

} // namespace
} // namespace lumbra
