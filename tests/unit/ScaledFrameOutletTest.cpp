#include "platform/ScaledFrameOutlet.h"

#include "ManualScheduler.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace lumbra;
using namespace std::chrono_literals;

namespace {

class Listener final : public FrameListener, public StreamStopListener {
public:
    std::vector<FrameStatus> statuses;
    std::vector<QString> stops;
    void frameArrived(const CapturedFrame& frame, MediaKind) override { statuses.push_back(frame.status); }
    void streamStopped(const CaptureError& error) override { stops.push_back(error.message); }
    long idle() const { return std::count(statuses.begin(), statuses.end(), FrameStatus::Idle); }
};

class ScaledFrameOutletTest : public ::testing::Test {
protected:
    int argc = 0;
    QCoreApplication m_app{argc, nullptr};
    std::shared_ptr<test::ManualScheduler> m_clock = std::make_shared<test::ManualScheduler>();
    std::shared_ptr<Listener> m_listener = std::make_shared<Listener>();
    ScaledFrameOutlet m_outlet{m_clock, 20ms, m_listener};

    void SetUp() override { m_outlet.addListener(m_listener, MediaKind::Video); }

    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            m_clock->runPending();
        }
    }
    void seconds(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_clock->advance(ScaledFrameOutlet::idleInterval);
            settle();
        }
    }
};

// A stream whose other thread takes its time to start sends no sign of life before it has; after a
// failed start it sends none at all, and the failure is the start's answer, not a stop.
TEST_F(ScaledFrameOutletTest, IdleNoticesWaitForTheStartAndNeverFollowAFailedOne)
{
    struct Case {
        const char* name;
        Result<Done> outcome;
        long idleAfter;
    };
    const Case cases[] = {
        {"started", Result<Done>::done({}), 2},
        {"refused", Result<Done>::failed(QStringLiteral("no such output")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_listener->statuses.clear();
        m_outlet.begin();
        std::optional<CaptureResult> answer;
        const auto started = m_outlet.awaitStart([&](CaptureResult result) { answer = std::move(result); });
        seconds(3);
        EXPECT_EQ(m_listener->idle(), 0);
        EXPECT_FALSE(answer.has_value());

        started(c.outcome);
        settle();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(bool(*answer), bool(c.outcome));
        seconds(2);
        EXPECT_EQ(m_listener->idle(), c.idleAfter);
        EXPECT_TRUE(m_listener->stops.empty());
        m_outlet.end();
    }
}

// The end of a run answers its start; the answer its other thread still sends comes to nothing,
// even once the next run waits for an answer of its own.
TEST_F(ScaledFrameOutletTest, TheStartOfAnEndedRunIsAnsweredByTheEndAndItsLateAnswerIsDropped)
{
    m_outlet.begin();
    std::vector<QString> first;
    const auto startedFirst = m_outlet.awaitStart(
        [&](CaptureResult result) { first.push_back(result ? QString() : result.reason().message); });
    m_outlet.end();
    startedFirst(Result<Done>::failed(QStringLiteral("late")));

    m_outlet.begin();
    std::optional<CaptureResult> second;
    const auto startedSecond = m_outlet.awaitStart([&](CaptureResult result) { second = std::move(result); });
    seconds(2);
    EXPECT_EQ(first, std::vector<QString>{QStringLiteral("The capture was stopped")});
    EXPECT_FALSE(second.has_value());
    EXPECT_EQ(m_listener->idle(), 0);

    startedSecond(Result<Done>::done({}));
    settle();
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(*second);
    seconds(1);
    EXPECT_EQ(m_listener->idle(), 1);
}

} // namespace
