/*
 * Subscribes two listeners to one MonitorPoll and follows a display through its life: both hear
 * repeated looks with its geometry, both see it vanish, and each stops hearing once it
 * unsubscribes. The display is made over a different connection from the poll's, so the poll has
 * to find changes by looking.
 */
#include "EventLoop.h"
#include "X11Session.h"

#include "display/VirtualDisplay.h"
#include "platform/x11/ActiveMonitors.h"
#include "platform/x11/MonitorPoll.h"
#include "platform/x11/X11VirtualDisplayService.h"
#include "platform/x11/XcbConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <QGuiApplication>

#include <QUuid>

namespace lumbra {
namespace {

using namespace std::chrono_literals;
using test::pollUntil;
using test::runFor;

// What one listener has heard: how many looks, and where the display was at the latest, empty once
// it is gone.
struct Heard {
    int answers = 0;
    std::optional<QRect> probe;
};

TEST(MonitorPoll, EverySubscriberHearsEachLookUntilItLeaves)
{
    LUMBRA_REQUIRE_X11_SESSION();
    // QGuiApplication keeps references to argc and argv, so they are locals that outlive it.
    int argc = 1;
    char arg0[] = "lumbra_x11_tests";
    char* argv[] = {arg0, nullptr};
    QGuiApplication app(argc, argv);

    // A display made by another connection than the poll's.
    auto service = X11VirtualDisplayService::connect();
    ASSERT_TRUE(service);
    VirtualDisplay::Created created = VirtualDisplay::create(
        DisplayConfig{QUuid::createUuid(), "Polled", 1280, 720, 60, 1, {}, {}, {}, {}}, *service);
    ASSERT_TRUE(created);
    std::shared_ptr<VirtualDisplay> display = std::move(created.value());
    const std::uint32_t atom = display->displayID();
    const auto probe = XcbConnection::open(nullptr);
    ASSERT_TRUE(probe);
    const std::optional<QRect> expected = ActiveMonitors::query(*probe)->geometryOf(atom);
    ASSERT_TRUE(expected);

    MonitorPoll poll(std::nullopt, 50ms);
    Heard first;
    Heard second;
    const auto listen = [&poll, atom](Heard& heard) {
        return poll.subscribe([&heard, atom](const ActiveMonitors& monitors) {
            ++heard.answers;
            heard.probe = monitors.geometryOf(atom);
        });
    };
    const int a = listen(first);
    const int b = listen(second);
    // An id of 0 would mean that no subscription was made.
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    ASSERT_TRUE(pollUntil([&] { return first.answers >= 2 && second.answers >= 2; }, 2s));
    EXPECT_EQ(first.probe, expected);
    EXPECT_EQ(second.probe, expected);

    // Deleted by the other connection, which the server tells nobody: the next look finds it gone.
    display.reset();
    ASSERT_TRUE(pollUntil([&] { return !first.probe && !second.probe; }, 2s));

    poll.unsubscribe(a);
    const int heardBefore = first.answers;
    // The target is fixed once, when the lambda is made: at 5 answers it waits for 7. Two more
    // looks for the second listener show that the first's silence is not just a poll standing
    // still.
    ASSERT_TRUE(pollUntil([&, more = second.answers + 2] { return second.answers >= more; }, 2s));
    EXPECT_EQ(first.answers, heardBefore);
    poll.unsubscribe(b);
    const int lastHeard = second.answers;
    // Four intervals of 50 ms, time enough for a stray look to show.
    runFor(200ms);
    EXPECT_EQ(second.answers, lastHeard);
}

} // namespace
} // namespace lumbra
