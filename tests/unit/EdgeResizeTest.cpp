#include "preview/EdgeResize.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

const QRect start(100, 100, 480, 270);
const QSizeF wide(1920, 1080);

struct DragCase {
    const char* name;
    Qt::Edges edges;
    QPoint delta;
    QRect expected;
};

class EdgeResizeDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(EdgeResizeDrag, KeepsTheUndraggedEdgesAndTheProportions)
{
    const DragCase& c = GetParam();
    EXPECT_EQ(EdgeResize::dragged(start, c.edges, c.delta, wide), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeResizeDrag,
    ::testing::Values(
        // Right edge out by 100: 580 wide, 326.25 rounds to 326; the top-left stays.
        DragCase{"right", Qt::RightEdge, QPoint(100, 50), QRect(100, 100, 580, 326)},
        // Left edge in by 80: the right edge stays at 580.
        DragCase{"left", Qt::LeftEdge, QPoint(80, 0), QRect(180, 100, 400, 225)},
        // Top edge up by 90: the height leads and the bottom edge stays at 370.
        DragCase{"top", Qt::TopEdge, QPoint(0, -90), QRect(100, 10, 640, 360)},
        DragCase{"bottom", Qt::BottomEdge, QPoint(30, -45), QRect(100, 100, 400, 225)},
        // A corner: the width leads; the opposite corner stays at (580, 370).
        DragCase{"top-left", Qt::TopEdge | Qt::LeftEdge, QPoint(-160, 7), QRect(-60, 10, 640, 360)},
        DragCase{"bottom-right", Qt::BottomEdge | Qt::RightEdge, QPoint(-80, 500), QRect(100, 100, 400, 225)},
        // Dragged past the opposite edge: never less than a point.
        DragCase{"collapsed", Qt::RightEdge, QPoint(-1000, 0), QRect(100, 100, 1, 1)}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(EdgeResize, FittingKeepsTheEdgesOppositeTheDraggedOnes)
{
    // A window manager left the frame at 600 × 300 after a drag of the top-left corner.
    EXPECT_EQ(EdgeResize::fitted(QRect(0, 0, 600, 300), Qt::TopEdge | Qt::LeftEdge, wide),
              QRect(0, -38, 600, 338));
    EXPECT_EQ(EdgeResize::fitted(QRect(0, 0, 600, 300), Qt::BottomEdge, QSizeF(1080, 1920)),
              QRect(0, 0, 169, 300));
}

TEST(EdgeResize, WithoutAnAspectTheFrameIsLeftAlone)
{
    EXPECT_EQ(EdgeResize::dragged(start, Qt::RightEdge, QPoint(10, 10), QSizeF()), QRect(100, 100, 490, 270));
}

} // namespace
