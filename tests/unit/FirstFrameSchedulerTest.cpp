/*
 * Checks a scheduler that holds posted tasks until a watched window is exposed, the longest wait
 * is over or openNow is called, while timers run regardless. The fixture wraps a manual scheduler,
 * so apart from openNow work moves only when a test calls runPending or advance. Tasks append
 * their number to m_ran, which shows both whether and in what order they ran.
 */
#include "ui/FirstFrameScheduler.h"

#include "EventLoop.h"
#include "ManualScheduler.h"

#include <memory>
#include <vector>

#include <QWidget>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

class FirstFrameSchedulerTest : public ::testing::Test {
protected:
    FirstFrameSchedulerTest()
    {
        auto inner = std::make_unique<test::ManualScheduler>();
        m_inner = inner.get();
        m_scheduler = std::make_unique<FirstFrameScheduler>(std::move(inner));
    }

    void postRecorded(int value)
    {
        m_scheduler->post([this, value] { m_ran.push_back(value); });
    }

    // Not owned: it points into m_scheduler and is valid only as long as that lives.
    test::ManualScheduler* m_inner;
    std::unique_ptr<FirstFrameScheduler> m_scheduler;
    std::vector<int> m_ran;
};

TEST_F(FirstFrameSchedulerTest, HoldsPostedTasksUntilTheWindowIsExposedThenRunsThemInOrder)
{
    QWidget window;
    postRecorded(1);
    postRecorded(2);
    m_inner->runPending();
    EXPECT_TRUE(m_ran.empty());

    window.show();
    m_scheduler->watch(window);
    // Exposure arrives through the event loop, hence the polling. Task 3 is posted once open and
    // must still follow the held 1 and 2.
    ASSERT_TRUE(test::pollUntil([this] { return m_scheduler->isOpen(); }));
    postRecorded(3);
    m_inner->runPending();
    EXPECT_EQ(m_ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(FirstFrameSchedulerTest, OpensAfterTheLongestWaitWhenTheWindowIsNeverExposed)
{
    QWidget window;
    postRecorded(1);
    m_scheduler->watch(window);
    // One tick short of the limit the task is still held; the next tick reaches it.
    m_inner->advance(FirstFrameScheduler::longestWait - Scheduler::Duration(1));
    EXPECT_TRUE(m_ran.empty());
    m_inner->advance(Scheduler::Duration(1));
    m_inner->runPending();
    EXPECT_EQ(m_ran, std::vector<int>{1});
}

TEST_F(FirstFrameSchedulerTest, OpenNowRunsTheHeldTasksWithinTheCall)
{
    postRecorded(1);
    m_scheduler->openNow();
    EXPECT_EQ(m_ran, std::vector<int>{1});
    postRecorded(2);
    EXPECT_EQ(m_ran, std::vector<int>{1});
    m_inner->runPending();
    EXPECT_EQ(m_ran, (std::vector<int>{1, 2}));
}

TEST_F(FirstFrameSchedulerTest, TimersRunWhileTasksAreHeld)
{
    bool fired = false;
    m_scheduler->postAfter(Scheduler::Duration(10), [&fired] { fired = true; });
    m_inner->advance(Scheduler::Duration(10));
    EXPECT_TRUE(fired);
    EXPECT_FALSE(m_scheduler->isOpen());
}

} // namespace
} // namespace lumbra
