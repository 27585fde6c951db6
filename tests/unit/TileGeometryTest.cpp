#include "manager/TileGeometry.h"

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// The primary screen of these cases: 1440 × 875 points, all of it usable.
const QRectF area = TileGeometry::tilingArea(QRect(0, 0, 1440, 875));

constexpr double wide = 1080.0 / 1920.0;
constexpr double tall = 1920.0 / 1080.0;

struct FittedCase {
    const char* name;
    TileLayout layout;
    std::vector<double> ratios;
    std::vector<QRect> frames;
};

class FittedTiling : public testing::TestWithParam<FittedCase> {};

} // namespace

TEST(TileGeometry, AreaIsTheUsableAreaInsetByEightPoints)
{
    EXPECT_EQ(area, QRectF(8, 8, 1424, 859));
}

TEST_P(FittedTiling, PlacesEveryPreviewInItsCell)
{
    const FittedCase& c = GetParam();
    EXPECT_EQ(TileGeometry::fittedFrames(c.layout, c.ratios, area), c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    TileGeometry, FittedTiling,
    testing::Values(
        // One column covers more than two side by side, so the two are stacked.
        FittedCase{
            "TwoWideStacked", TileLayout::Auto, {wide, wide}, {{339, 8, 762, 429}, {339, 439, 762, 429}}},
        // Two columns beat one and three; the third starts the second row at the left.
        FittedCase{"ThreeWideInTwoColumns",
                   TileLayout::Auto,
                   {wide, wide, wide},
                   {{8, 37, 711, 400}, {721, 37, 711, 400}, {8, 439, 711, 400}}},
        // The tall display fills its cell; the wide one is centred in a cell of the same size.
        FittedCase{"MixedShapesInOneRow",
                   TileLayout::Horizontal,
                   {wide, tall},
                   {{236, 302, 483, 272}, {721, 8, 483, 859}}},
        FittedCase{"FiveInTwoColumns",
                   TileLayout::Grid2,
                   {wide, wide, wide, wide, wide},
                   {{212, 8, 507, 285},
                    {721, 8, 507, 285},
                    {212, 295, 507, 285},
                    {721, 295, 507, 285},
                    {212, 582, 507, 285}}},
        FittedCase{"SingleVertical", TileLayout::Vertical, {wide}, {{8, 37, 1424, 801}}}),
    [](const testing::TestParamInfo<FittedCase>& info) { return info.param.name; });

TEST(TileGeometry, TheAreaBesideAKeptFreeAreaIsTheLargestPartWithRoom)
{
    const std::vector<double> two{wide, wide};
    const struct {
        const char* name;
        QRect keptFree;
        QRectF part;
    } cases[] = {
        {"elsewhere", QRect(2000, 0, 400, 400), area},
        {"at the left", QRect(0, 0, 400, 875), QRectF(QPointF(408, 8), QPointF(1432, 867))},
        {"at the right", QRect(1000, 100, 440, 600), QRectF(QPointF(8, 8), QPointF(992, 867))},
        {"along the top", QRect(0, 0, 1440, 300), QRectF(QPointF(8, 308), QPointF(1432, 867))},
        {"everything", QRect(0, 0, 1440, 875), area},
        // Strips 70 wide and 50 high: previews there would be too small to use.
        {"all but the edges", QRect(70, 50, 1300, 775), area},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TileGeometry::areaBeside(TileLayout::Auto, two, area, c.keptFree), c.part) << c.name;
}

TEST(TileGeometry, ColumnCountsFollowTheLayout)
{
    const std::vector<double> two{wide, wide};
    const std::vector<double> five(5, wide);
    EXPECT_EQ(TileGeometry::fittedColumns(TileLayout::Grid4, two, area), 2);
    EXPECT_EQ(TileGeometry::fittedColumns(TileLayout::Grid3, five, area), 3);
    EXPECT_EQ(TileGeometry::fittedColumns(TileLayout::Horizontal, five, area), 5);
    EXPECT_EQ(TileGeometry::fittedColumns(TileLayout::Vertical, five, area), 1);
    EXPECT_EQ(TileGeometry::fittedColumns(TileLayout::Auto, two, area), 1);
    EXPECT_EQ(TileGeometry::fittedColumns(TileLayout::Auto, {wide, wide, wide}, area), 2);
}

TEST(TileGeometry, KeptSizesFillRowsAroundTheAnchor)
{
    const std::vector<QSize> sizes{{480, 270}, {640, 360}, {480, 853}};
    // 480 + 2 + 640 fits in 1424 points, adding the third does not.
    const int columns = TileGeometry::keptSizeColumns(TileLayout::Auto, sizes, area.width());
    ASSERT_EQ(columns, 2);
    // The second preview was the last active; its top-left corner stays.
    EXPECT_EQ(TileGeometry::keptSizeCorners(sizes, columns, 1, QRect(700, 215, 640, 360)),
              (std::vector<QPoint>{{218, 215}, {700, 215}, {218, 577}}));
    // Anchored on the first instead, the grid starts at its corner.
    EXPECT_EQ(TileGeometry::keptSizeCorners(sizes, columns, 0, QRect(100, 50, 480, 270)),
              (std::vector<QPoint>{{100, 50}, {582, 50}, {100, 412}}));
}

TEST(TileGeometry, KeptSizeColumnsCountLeadingPreviewsThatFit)
{
    EXPECT_EQ(TileGeometry::keptSizeColumns(TileLayout::Auto, {{480, 270}}, 100), 1);
    EXPECT_EQ(TileGeometry::keptSizeColumns(TileLayout::Auto, {{480, 270}, {480, 270}}, 962), 2);
    EXPECT_EQ(TileGeometry::keptSizeColumns(TileLayout::Auto, {{480, 270}, {480, 270}}, 961), 1);
    // Even a first preview wider than the area gets its column.
    EXPECT_EQ(TileGeometry::keptSizeColumns(TileLayout::Auto, {{2000, 270}, {480, 270}}, 1424), 1);
    EXPECT_EQ(TileGeometry::keptSizeColumns(TileLayout::Grid3, {{1, 1}, {1, 1}}, 1424), 2);
}
