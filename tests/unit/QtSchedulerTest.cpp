/*
 * Runs QtScheduler on a real Qt event loop and checks order, delays, cancelling and what becomes
 * of work when its owner goes away. Each test gets its own QCoreApplication from the fixture and
 * polls until the expected work has run.
 */
#include "platform/QtScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "EventLoop.h"

#include <gtest/gtest.h>

using namespace lumbra;
using namespace std::chrono_literals;

namespace {

class QtSchedulerTest : public ::testing::Test {
protected:
    // Must stay declared before m_app: QCoreApplication keeps a reference to argc for its whole
    // life.
    int m_argc = 0;
    QCoreApplication m_app{m_argc, nullptr};
};

} // namespace

TEST_F(QtSchedulerTest, PostedTasksRunLaterInOrder)
{
    QtScheduler scheduler;
    std::vector<int> ran;
    scheduler.post([&] { ran.push_back(1); });
    scheduler.post([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(test::pollUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(QtSchedulerTest, DelayedWorkRunsAfterItsDelayUnlessCancelled)
{
    QtScheduler scheduler;
    bool cancelledRan = false;
    bool kept = false;
    const auto start = scheduler.now();
    Scheduler::Clock::time_point keptAt;
    scheduler.postAfter(20ms, [&] { cancelledRan = true; })->cancel();
    // The returned handle is dropped at once and the task must still run, whereas the timer from
    // repeat stops when its handle is destroyed.
    scheduler.postAfter(30ms, [&] {
        kept = true;
        keptAt = scheduler.now();
    });
    EXPECT_TRUE(test::pollUntil([&] { return kept; }));
    EXPECT_FALSE(cancelledRan);
    EXPECT_GE(keptAt - start, 30ms);
}

TEST_F(QtSchedulerTest, RepeatingTimerStopsWhenDestroyedAndNothingRunsAfterTheScheduler)
{
    int ticks = 0;
    bool lateRan = false;
    {
        QtScheduler scheduler;
        auto timer = scheduler.repeat(5ms, [&] { ++ticks; });
        EXPECT_TRUE(test::pollUntil([&] { return ticks >= 3; }));
        timer.reset();
        // Still queued when the scheduler is destroyed at the end of this block, since nothing
        // processes events in between.
        scheduler.post([&] { lateRan = true; });
    }
    const int stopped = ticks;
    QCoreApplication::processEvents();
    bool waited = false;
    // A second scheduler keeps the loop going for 30 ms, time for about six more 5 ms ticks if the
    // timer had survived.
    QtScheduler other;
    other.postAfter(30ms, [&] { waited = true; });
    EXPECT_TRUE(test::pollUntil([&] { return waited; }));
    EXPECT_EQ(ticks, stopped);
    EXPECT_FALSE(lateRan);
}
