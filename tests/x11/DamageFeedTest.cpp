/*
 * Checks which drawing on the X server a DamageFeed reports, to whom and in how many calls.
 * ColourWindow draws from a separate connection and returns once the server has drawn, so what
 * remains is for the feed to read its events while pollUntil or runFor runs the event loop.
 * Subscriptions are made before the windows appear, because showing a window already counts as
 * drawing.
 */
#include "ColourWindow.h"
#include "EventLoop.h"
#include "X11Session.h"

#include "platform/x11/DamageFeed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <QCoreApplication>

namespace lumbra {
namespace {

using namespace std::chrono_literals;
using test::ColourWindow;
using test::pollUntil;
using test::runFor;

// What one subscriber was handed.
struct Heard {
    // The number of callbacks, kept apart from the area, which is the union of all they reported.
    int wakes = 0;
    QRegion area;
};

class DamageFeedTest : public ::testing::Test {
protected:
    // The areas span x 0 to 399 and 500 to 899, leaving a gap of 100 pixels that belongs to
    // neither.
    static constexpr QRect left{0, 0, 400, 300};
    static constexpr QRect right{500, 0, 400, 300};

    // The application object has to exist before the feed, and TearDown destroys them in the
    // opposite order.
    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
        m_feed = std::make_unique<DamageFeed>(std::nullopt);
    }

    void TearDown() override
    {
        m_feed.reset();
        m_app.reset();
    }

    // The callback keeps a reference to heard, which therefore has to outlive any call it may get.
    // The returned number is never expected to be 0.
    int listen(const QRect& area, Heard& heard)
    {
        const int subscription = m_feed->subscribe(area, [&heard, area](const QRegion& changed) {
            EXPECT_TRUE((changed - area).isEmpty()) << "only what lies inside the subscriber's area";
            ++heard.wakes;
            heard.area += changed;
        });
        EXPECT_NE(subscription, 0);
        return subscription;
    }

    // QCoreApplication keeps references to argc and argv, so they are members declared ahead of it
    // and not locals of SetUp.
    int m_argc = 1;
    char m_arg0[32] = "lumbra_x11_tests";
    char* m_argv[2] = {m_arg0, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
    std::unique_ptr<DamageFeed> m_feed;
};

TEST_F(DamageFeedTest, AChangeReachesOnlyTheSubscribersItTouches)
{
    struct Case {
        const char* where;
        QRect drawn;
        bool left;
        bool right;
    };
    // The second drawing spans x 350 to 549, so 50 columns fall in each area and the rest in the
    // gap. The third starts at y 400, below both areas, which end at y 299.
    for (const Case c : {Case{"inside the left one", {50, 50, 100, 100}, true, false},
                         Case{"across both", {350, 100, 200, 50}, true, true},
                         Case{"outside both", {50, 400, 100, 100}, false, false}}) {
        SCOPED_TRACE(c.where);
        Heard onLeft;
        Heard onRight;
        const int a = listen(left, onLeft);
        const int b = listen(right, onRight);
        const auto window = ColourWindow::show(c.drawn, 0x00C000);
        ASSERT_TRUE(window);
        window->fill(0xE00000);
        if (c.left || c.right) {
            ASSERT_TRUE(pollUntil([&] { return onLeft.wakes + onRight.wakes > 0; }));
        }
        // Leaves time for the other subscriber's call and for any unwanted one. When neither area
        // is touched, this is the only wait.
        runFor(200ms);
        EXPECT_EQ(onLeft.wakes > 0, c.left);
        EXPECT_EQ(onRight.wakes > 0, c.right);
        if (c.left) {
            // Subtracting the reported area leaves nothing only if it covers the drawn part, which
            // for the drawing across both is x 350 to 399. Reporting more than that is allowed
            // here.
            EXPECT_TRUE((QRegion(c.drawn & left) - onLeft.area).isEmpty()) << "the whole drawing";
        }
        // The counters end with this round, so their subscriptions must go too.
        m_feed->unsubscribe(a);
        m_feed->unsubscribe(b);
    }
}

TEST_F(DamageFeedTest, ABurstOfDrawingComesAsOneChange)
{
    Heard heard;
    listen(left, heard);
    const auto window = ColourWindow::show(QRect(20, 20, 300, 200), 0x000080);
    ASSERT_TRUE(window);
    runFor(200ms);
    // Clears what showing the window caused. The object stays the same, so the callback's
    // reference still holds.
    heard = {};

    // Drawn while the feed cannot read: each fill is a separate drawing on the server.
    QRegion drawn;
    for (int i = 0; i < 50; ++i) {
        const QRect square(i * 5, i * 3, 10, 10);
        window->fill(i % 2 ? 0xE00000 : 0x0000E0, square);
        // The fill uses window coordinates and the feed reports screen coordinates, so the
        // window's origin of 20,20 is added. The last square, at 245,147 in the window, is
        // expected at 265,167.
        drawn += square.translated(20, 20);
    }
    ASSERT_TRUE(pollUntil([&] { return heard.wakes > 0; }));
    runFor(200ms);
    // Fifty fills may arrive in two calls, as a burst can be split between two reads, but not in
    // one call each.
    EXPECT_LE(heard.wakes, 2);
    EXPECT_TRUE((drawn - heard.area).isEmpty());
}

TEST_F(DamageFeedTest, WatchesAgainAfterTheLastSubscriberLeft)
{
    Heard first;
    // Subscribing and leaving at once brings the feed back to no subscribers, the state from which
    // the second one must get it watching again.
    m_feed->unsubscribe(listen(left, first));
    Heard second;
    listen(left, second);
    const auto window = ColourWindow::show(QRect(50, 50, 100, 100), 0x00C000);
    ASSERT_TRUE(window);
    window->fill(0xE00000);
    EXPECT_TRUE(pollUntil([&] { return second.wakes > 0; }));
    EXPECT_EQ(first.wakes, 0);
}

} // namespace
} // namespace lumbra
