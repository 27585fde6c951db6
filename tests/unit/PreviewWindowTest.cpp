#include "preview/PreviewWindow.h"

#include "preview/ResizeGrip.h"

#include "FakePointerButtons.h"
#include "ManualScheduler.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

class PreviewWindowTest : public ::testing::Test {
protected:
    PreviewWindowTest()
    {
        m_window.setContent(m_content);
        // The ratio is set before the geometry; 480×270 is already 16:9, so the starting frame
        // satisfies it.
        m_window.setAspectRatio(QSizeF(1920, 1080));
        m_window.setGeometry(100, 100, 480, 270);
        QObject::connect(&m_window, &PreviewWindow::userResizeEnded, [this] { ++m_resizeEnds; });
        m_window.show();
    }

    // Null both where no child lies and where the child is another widget, such as the content, so
    // a null result means "no grip here".
    ResizeGrip* gripAt(QPoint point) { return qobject_cast<ResizeGrip*>(m_window.childAt(point)); }

    /// Sends the press, moves and release of a left-button drag to what lies under \a from.
    void drag(QPoint from, const std::vector<QPoint>& steps, const std::function<void()>& midway = {})
    {
        // Looked up once, before the press: every event of the drag goes to this widget, as with a
        // real mouse grab, even after the window has moved or resized under the pointer.
        QWidget* target = m_window.childAt(from);
        // A failed ASSERT returns from drag only; the calling test goes on.
        ASSERT_NE(target, nullptr);
        // Taken before anything moves. Each step is an offset from this point, not from the step
        // before it.
        const QPoint globalStart = m_window.mapToGlobal(from);
        const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button,
                              Qt::MouseButtons held) {
            // The local position is worked out anew for each event, since the target may have
            // moved with the window; the global one stays independent of that.
            QMouseEvent event(type, target->mapFromGlobal(QPointF(global)), QPointF(global), button, held,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, globalStart, Qt::LeftButton, Qt::LeftButton);
        for (const QPoint step : steps)
            send(QEvent::MouseMove, globalStart + step, Qt::NoButton, Qt::LeftButton);
        if (midway)
            midway();
        // The release happens at the last step, so steps must not be empty. No button is held any
        // more, although the left one is the button reported.
        send(QEvent::MouseButtonRelease, globalStart + steps.back(), Qt::LeftButton, Qt::NoButton);
    }

    test::FakePointerButtons m_pointer;
    test::ManualScheduler m_scheduler;
    // Declared after the pointer and the scheduler because it is constructed from them; members
    // are destroyed in reverse, so it also goes first.
    PreviewWindow m_window{m_pointer, m_scheduler};
    QWidget* m_content = new QWidget; // given to the window
    int m_resizeEnds = 0;
};

TEST_F(PreviewWindowTest, IsAFramelessTopLevelThatTheContentFills)
{
    EXPECT_TRUE(m_window.isWindow());
    EXPECT_TRUE(m_window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(m_window.allowsUnconstrainedFrame());
    EXPECT_EQ(m_content->parentWidget(), &m_window);
    EXPECT_EQ(m_content->geometry(), m_window.rect());
    m_window.resize(640, 360);
    EXPECT_EQ(m_content->geometry(), QRect(0, 0, 640, 360));
    EXPECT_EQ(m_window.childAt(QPoint(320, 180)), m_content);
}

TEST_F(PreviewWindowTest, GripsLieAlongEveryEdgeAndCorner)
{
    const struct {
        QPoint point;
        Qt::Edges edges;
    } cases[] = {
        {{0, 135}, Qt::LeftEdge},
        {{478, 135}, Qt::RightEdge},
        {{240, 0}, Qt::TopEdge},
        {{240, 269}, Qt::BottomEdge},
        {{1, 1}, Qt::TopEdge | Qt::LeftEdge},
        {{478, 1}, Qt::TopEdge | Qt::RightEdge},
        {{1, 268}, Qt::BottomEdge | Qt::LeftEdge},
        {{478, 268}, Qt::BottomEdge | Qt::RightEdge},
    };
    for (const auto& c : cases) {
        const ResizeGrip* grip = gripAt(c.point);
        ASSERT_NE(grip, nullptr) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(grip->edges(), c.edges) << c.point.x() << "," << c.point.y();
    }
    // The left grip covers x from 0 to gripThickness - 1, so this is the first column beyond it.
    EXPECT_EQ(gripAt(QPoint(PreviewWindow::gripThickness, 135)), nullptr);
}

TEST_F(PreviewWindowTest, AnEdgeDragResizesWithTheAspectRatioUntilTheButtonIsUp)
{
    std::vector<QRect> frames;
    QObject::connect(&m_window, &PreviewWindow::frameChanged, [&] { frames.push_back(m_window.geometry()); });
    bool resizingMidway = false;
    // The right edge, dragged out 60 and then 100 points.
    drag(QPoint(478, 135), {QPoint(60, 0), QPoint(100, 30)},
         [&] { resizingMidway = m_window.isInUserResize(); });

    EXPECT_TRUE(resizingMidway);
    EXPECT_FALSE(m_window.isInUserResize());
    EXPECT_EQ(m_resizeEnds, 1);
    // Only the horizontal part of the drag counts: 480 + 100 = 580 wide, and 580 × 9 / 16 = 326.25
    // gives 326 high. The 30 points downwards change nothing.
    EXPECT_EQ(m_window.geometry(), QRect(100, 100, 580, 326));
    ASSERT_FALSE(frames.empty());
    // The first step gives 480 + 60 = 540 wide, and 540 × 9 / 16 = 303.75 rounds to 304.
    EXPECT_EQ(frames.front(), QRect(100, 100, 540, 304));
}

TEST_F(PreviewWindowTest, DraggingTheTopLeftCornerKeepsTheBottomRightCorner)
{
    drag(QPoint(1, 1), {QPoint(-160, -90)});
    // The size grows by 160×90 to 640×360 while the origin moves by the same amount, from (100,
    // 100) to (-60, 10), so the far corner stays at (580, 370).
    EXPECT_EQ(m_window.geometry(), QRect(-60, 10, 640, 360));
}

TEST_F(PreviewWindowTest, AnUnconstrainedWindowTakesAnyFrameAndOffersNoGrips)
{
    m_window.setMinimumSize(200, 100);
    m_window.setAllowsUnconstrainedFrame(true);
    // Smaller than the 200×100 minimum and off the 16:9 ratio, to show that neither holds in this
    // mode.
    m_window.setFrame(QRect(-10, -20, 50, 40));
    EXPECT_EQ(m_window.geometry(), QRect(-10, -20, 50, 40));
    EXPECT_EQ(gripAt(QPoint(0, 20)), nullptr);
    m_window.beginUserResize(Qt::RightEdge, QPointF());
    EXPECT_FALSE(m_window.isInUserResize());

    m_window.setAllowsUnconstrainedFrame(false);
    EXPECT_EQ(m_window.minimumSize(), QSize(200, 100));
    EXPECT_NE(gripAt(QPoint(0, 20)), nullptr);
    m_window.setFrame(QRect(0, 0, 50, 40));
    // The restored minimum widens 50×40 to 200×100, which is 2:1: setFrame does not apply the
    // aspect ratio here.
    EXPECT_EQ(m_window.size(), QSize(200, 100));
}

TEST_F(PreviewWindowTest, ReportsActivation)
{
    int activations = 0;
    QObject::connect(&m_window, &PreviewWindow::activated, [&] { ++activations; });
    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    EXPECT_EQ(activations, 1);
}

TEST_F(PreviewWindowTest, AnnouncesTheCloseWhileStillVisible)
{
    bool visibleWhenAnnounced = false;
    // Sampled inside the signal, because after close() returns both states are already over.
    QObject::connect(&m_window, &PreviewWindow::aboutToClose,
                     [&] { visibleWhenAnnounced = m_window.isVisible() && m_window.isClosing(); });
    m_window.close();
    EXPECT_TRUE(visibleWhenAnnounced);
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_FALSE(m_window.isClosing());
}

} // namespace
