#include "capture/PreviewZoom.h"

#include <vector>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// A 1920×1080 display in a 480×270 view: fitted at a quarter.
const QSizeF source(1920, 1080);
const QSizeF view(480, 270);
const QPointF centre(240, 135);

std::vector<double> scalesZoomingIn(PreviewZoom zoom)
{
    std::vector<double> scales;
    while (zoom.canZoomIn(source, view)) {
        zoom.zoomIn(source, view, centre);
        scales.push_back(zoom.scale(source, view));
    }
    return scales;
}

} // namespace

TEST(PreviewZoomTest, StepsUpFromTheFittedScaleAndBackDownToFitted)
{
    PreviewZoom zoom;
    EXPECT_FALSE(zoom.isZoomed());
    EXPECT_FALSE(zoom.canZoomOut(source, view));
    const std::vector<double> expected{1.0 / 3, 0.5, 2.0 / 3, 1.0, 1.5, 2.0, 3.0, 4.0};
    EXPECT_EQ(scalesZoomingIn(zoom), expected);

    zoom.zoomIn(source, view, centre);
    zoom.zoomIn(source, view, centre);
    EXPECT_DOUBLE_EQ(zoom.scale(source, view), 0.5);
    zoom.zoomOut(source, view, centre);
    zoom.zoomOut(source, view, centre);
    EXPECT_FALSE(zoom.isZoomed());
    EXPECT_DOUBLE_EQ(zoom.scale(source, view), 0.25);
}

TEST(PreviewZoomTest, FittedScaleTakesThePlaceOfAStepCloseToIt)
{
    // Fitted at 0.495: the 50% step would change almost nothing, so the next step is 67%.
    PreviewZoom zoom;
    const QSizeF wide(1000, 500);
    const QSizeF narrow(495, 247.5);
    zoom.zoomIn(wide, narrow, QPointF(10, 10));
    EXPECT_DOUBLE_EQ(zoom.scale(wide, narrow), 2.0 / 3);
}

TEST(PreviewZoomTest, ActualPixelsOfASmallDisplayCentresItAndLeavesNothingToPan)
{
    // 640×360 fits a 1280×720 view at twice its size; 1:1 is smaller than the view.
    PreviewZoom zoom;
    const QSizeF small(640, 360);
    const QSizeF large(1280, 720);
    zoom.setScale(1.0, small, large, QPointF(10, 10));
    EXPECT_TRUE(zoom.isZoomed());
    EXPECT_EQ(zoom.pictureRect(small, large), QRectF(320, 180, 640, 360));
    EXPECT_FALSE(zoom.canPan(small, large));
    EXPECT_FALSE(zoom.canZoomOut(small, large));
    zoom.zoomIn(small, large, QPointF(10, 10)); // the next step up is the fitted one
    EXPECT_FALSE(zoom.isZoomed());
}

TEST(PreviewZoomTest, KeepsThePointUnderTheAnchor)
{
    PreviewZoom zoom;
    // The display pixel at (400, 200) shows at (100, 50) when fitted.
    const QPointF anchor(100, 50);
    zoom.setScale(1.0, source, view, anchor);
    QRectF rect = zoom.pictureRect(source, view);
    EXPECT_EQ(rect.topLeft() + QPointF(400, 200), anchor);

    zoom.zoomIn(source, view, anchor);
    rect = zoom.pictureRect(source, view);
    EXPECT_EQ(rect.size(), source * 1.5);
    EXPECT_EQ(rect.topLeft() + QPointF(400, 200) * 1.5, anchor);
}

TEST(PreviewZoomTest, ZoomNearAnEdgeAndPanStopAtThePictureEdges)
{
    PreviewZoom zoom;
    zoom.setScale(1.0, source, view, QPointF(0, 0));
    EXPECT_EQ(zoom.pictureRect(source, view).topLeft(), QPointF(0, 0));

    struct Case {
        QPointF delta;
        QPointF topLeft;
    };
    const std::vector<Case> cases{
        {{50, 50}, {0, 0}},                             // past the top-left corner
        {{-100, -30}, {-100, -30}},                     // within
        {{-5000, -5000}, {480 - 1920, 270 - 1080}},     // past the bottom-right corner
        {{20, 10}, {480 - 1920 + 20, 270 - 1080 + 10}}, // no slack left from the last pan
    };
    for (const Case& c : cases) {
        zoom.pan(c.delta, source, view);
        EXPECT_EQ(zoom.pictureRect(source, view).topLeft(), c.topLeft) << c.delta.x() << "," << c.delta.y();
    }
}

TEST(PreviewZoomTest, ALargerViewKeepsThePictureCoveringIt)
{
    PreviewZoom zoom;
    zoom.setScale(1.0, source, view, QPointF(480, 270)); // the bottom-right corner
    const QSizeF larger(960, 540);
    EXPECT_EQ(zoom.pictureRect(source, larger).bottomRight(), QPointF(960, 540));
    zoom.fit();
    EXPECT_EQ(zoom.pictureRect(source, view), QRectF(0, 0, 480, 270));
}
