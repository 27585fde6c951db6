/*
 * Drags one of two linked previews with the real pointer under the session's window manager and
 * compares both frames with where they should end. Each test starts a LiveManager with size
 * linking on, waits for both previews, and places them with setFrame(). It waits for those frames
 * to take effect before it moves the pointer, because the grab points are worked out from them.
 * Between xdotool calls runFor() gives the application time to handle each step.
 */
#include "preview/PreviewWindow.h"

#include "EventLoop.h"
#include "FakePointer.h"
#include "LiveManager.h"
#include "TestApplication.h"
#include "X11Session.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace lumbra;
using test::pollUntil;

namespace {

QString describe(const QRect& r)
{
    return QStringLiteral("(%1, %2, %3 × %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

DisplayConfig record(const QString& name, std::uint32_t serial)
{
    return DisplayConfig{QUuid::createUuid(), name, 1600, 900, 60, serial, {}, {}, {}, {}};
}

} // namespace

// The user drags one preview's left edge under the window manager, which moves and resizes the
// window in one step: the linked preview takes the new width with its right edge where it was.
TEST(LinkedPreviewsX11, ALeftEdgeDragGrowsTheOthersToTheLeft)
{
    LUMBRA_REQUIRE_X11_SESSION();
    const test::TestApplication<QApplication> app;

    const test::LiveManager live({record("Left", 1), record("Right", 2)}, true);
    // ready() has to be checked first, because manager() dereferences a pointer that is null when
    // a service could not connect.
    ASSERT_TRUE(live.ready());
    // The restore needs turns of the event loop, and until it has opened a preview previewAt()
    // returns null.
    ASSERT_TRUE(pollUntil([&] { return live.manager().previewCount() == 2; }));
    PreviewWindow& dragged = live.previewAt(0)->window();
    PreviewWindow& linked = live.previewAt(1)->window();
    dragged.setFrame(QRect(600, 100, 480, 270));
    linked.setFrame(QRect(100, 500, 480, 270));
    ASSERT_TRUE(pollUntil([&] {
        return dragged.frame() == QRect(600, 100, 480, 270) && linked.frame() == QRect(100, 500, 480, 270);
    }));

    // One pixel inside the left edge at x = 600 and halfway down the frame: 100 + 270 / 2 = 235.
    const QPoint grip(601, 235);
    test::fakePointer({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())});
    test::runFor(std::chrono::milliseconds(100));
    test::fakePointer({QStringLiteral("mousedown"), QStringLiteral("1")});
    test::runFor(std::chrono::milliseconds(100));
    // Four moves of 24 pixels take the pointer from x = 601 to 505, so the 480 wide frame is asked
    // to grow by about 96. The check for more than 540 below leaves room for a window manager that
    // applies somewhat less.
    for (int step = 1; step <= 4; ++step) {
        test::fakePointer(
            {QStringLiteral("mousemove"), QString::number(grip.x() - 24 * step), QString::number(grip.y())});
        test::runFor(std::chrono::milliseconds(60));
    }
    test::fakePointer({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(pollUntil([&] { return !dragged.isInUserResize(); }));
    // The window manager's answers come on their own time, later on a busy machine.
    pollUntil([&] {
        return linked.frame().width() == dragged.frame().width() && dragged.frame().right() + 1 == 1080 &&
               linked.frame().right() + 1 == 580;
    });

    const QRect source = dragged.frame();
    const QRect other = linked.frame();
    EXPECT_EQ(source.x() + source.width(), 1080) << describe(source).toStdString();
    EXPECT_GT(source.width(), 540) << describe(source).toStdString();
    EXPECT_EQ(other.width(), source.width()) << describe(other).toStdString();
    EXPECT_EQ(other.x() + other.width(), 580) << "right edge kept: " << describe(other).toStdString();
    EXPECT_EQ(other.y(), 500) << "top edge kept: " << describe(other).toStdString();
}

// Dragging one preview by its picture by (100, 50) in five steps: it follows the pointer exactly,
// from the first step past the threshold on, and the linked preview moves just as far.
TEST(LinkedPreviewsX11, ADraggedPreviewAndTheLinkedOneMoveExactlyAsFarAsThePointer)
{
    LUMBRA_REQUIRE_X11_SESSION();
    const test::TestApplication<QApplication> app;

    const test::LiveManager live({record("Dragged", 1), record("Carried", 2)}, true);
    ASSERT_TRUE(live.ready());
    ASSERT_TRUE(pollUntil([&] { return live.manager().previewCount() == 2; }));
    PreviewWindow& dragged = live.previewAt(0)->window();
    PreviewWindow& linked = live.previewAt(1)->window();
    const QRect start(300, 300, 480, 270);
    const QRect other(900, 600, 480, 270);
    dragged.setFrame(start);
    linked.setFrame(other);
    ASSERT_TRUE(pollUntil([&] { return dragged.frame() == start && linked.frame() == other; }));

    // The centre is far from every edge, so the press starts a move and not a resize.
    const QPoint grab = start.center();
    test::fakePointer({QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y())});
    test::runFor(std::chrono::milliseconds(100));
    test::fakePointer({QStringLiteral("mousedown"), QStringLiteral("1")});
    test::runFor(std::chrono::milliseconds(100));
    // Five moves of (20, 10) add up to (100, 50).
    for (int step = 1; step <= 5; ++step) {
        test::fakePointer({QStringLiteral("mousemove"), QString::number(grab.x() + 20 * step),
                           QString::number(grab.y() + 10 * step)});
        test::runFor(std::chrono::milliseconds(60));
    }
    test::fakePointer({QStringLiteral("mouseup"), QStringLiteral("1")});
    // The frame must land exactly at (400, 350), so the distance covered before the drag threshold
    // may not be lost. The linked one goes from (900, 600) to (1000, 650).
    EXPECT_TRUE(pollUntil([&] { return dragged.frame() == start.translated(100, 50); }))
        << "moved by " << dragged.frame().x() - start.x() << ", " << dragged.frame().y() - start.y();
    EXPECT_TRUE(pollUntil([&] { return linked.frame() == other.translated(100, 50); }))
        << "carried by " << linked.frame().x() - other.x() << ", " << linked.frame().y() - other.y();
}
