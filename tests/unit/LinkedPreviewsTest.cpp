#include "manager/LinkedPreviews.h"
#include "preview/PreviewWindow.h"

#include "PreviewManagerFixture.h"

#include <gtest/gtest.h>

// Linked previews on a desktop of two screens, through the manager that switches them.

using namespace lumbra;
using lumbra::test::record;
using lumbra::test::screenNamed;

namespace {

using LinkedPreviewsTest = test::PreviewManagerFixture;

} // namespace

// Dragging the left edge of one preview: the others take its width with their right edges and
// (the top not having moved) their top edges fixed; each keeps its own proportions.
TEST_F(LinkedPreviewsTest, LinkedResizeFollowsTheEdgesTheUserKeeps)
{
    DisplayManager& m = make({record("A", 1), record("B", 2), record("C", 3, 1080, 1920)});
    PreviewWindowController& a = previewAt(0);
    a.window().setFrame(QRect(600, 100, 480, 270));
    previewAt(1).window().setFrame(QRect(100, 400, 480, 270));
    previewAt(2).window().setFrame(QRect(900, 0, 480, 853));
    const QPoint grip = a.window().geometry().topLeft() + QPoint(0, 100);
    a.window().beginUserResize(Qt::LeftEdge, grip);
    a.window().followUserResize(grip - QPoint(120, 0));
    a.window().endUserResize();
    ASSERT_EQ(a.window().geometry().width(), 600);
    ASSERT_TRUE(a.resizeAnchorsRight());
    ASSERT_FALSE(a.resizeAnchorsBottom());
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(-20, 400, 600, 338));
    EXPECT_EQ(previewAt(2).window().geometry(), QRect(780, 0, 600, 1067));
    EXPECT_FALSE(m.isPropagatingResize());
}

TEST_F(LinkedPreviewsTest, LinkedMoveCarriesTheOthersAlsoOffScreen)
{
    DisplayManager& m = make({record("A", 1), record("B", 2), record("C", 3)});
    previewAt(1).window().setFrame(QRect(100, 10, 480, 270));
    previewAt(2).enterFullScreen(screenNamed(QStringLiteral("Side")));
    const QRect fullScreen = previewAt(2).window().geometry();
    m_pointer->leftDown = true;
    previewAt(0).window().beginUserMove();
    previewAt(0).window().move(previewAt(0).window().pos() + QPoint(15, -20));
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(115, -10, 480, 270));
    EXPECT_EQ(previewAt(2).window().geometry(), fullScreen);
    // The window manager putting a carried preview back below the top edge moves no other.
    const QPoint dragged = previewAt(0).window().pos();
    previewAt(1).window().move(115, 0);
    EXPECT_EQ(previewAt(0).window().pos(), dragged);

    m.setLinkSizes(false);
    previewAt(0).window().move(previewAt(0).window().pos() + QPoint(15, -20));
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(115, 0, 480, 270));
    m_pointer->leftDown = false;
}

TEST_F(LinkedPreviewsTest, UnlinkedResizeChangesNoOtherPreview)
{
    DisplayManager& m = make({record("A", 1), record("B", 2)});
    m.setLinkSizes(false);
    const QRect other = previewAt(1).window().geometry();
    PreviewWindowController& a = previewAt(0);
    const QPoint grip = a.window().geometry().bottomRight();
    a.window().beginUserResize(Qt::RightEdge | Qt::BottomEdge, grip);
    a.window().followUserResize(grip + QPoint(100, 0));
    a.window().endUserResize();
    ASSERT_NE(a.window().geometry().width(), 480);
    EXPECT_EQ(previewAt(1).window().geometry(), other);
}
