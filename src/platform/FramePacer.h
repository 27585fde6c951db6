#pragma once

#include <chrono>

namespace lumbra {

/// When the next frame may go out: at most one in each slot of a fixed schedule, one interval
/// apart. A frame that comes a little late in its slot does not move the schedule, so a producer
/// running at the same rate loses no frames to jitter; after a pause the schedule starts afresh
/// from the frame that ends it. With a \a slack, a frame up to that much before its slot counts as
/// in it, for a producer woken by timers that may fire a little early.
class FramePacer final {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(Clock::duration interval, Clock::duration slack = Clock::duration::zero())
        : m_interval(interval), m_slack(slack)
    {}

    bool isDue(Clock::time_point now) const { return !m_started || now + m_slack >= m_nextDue; }
    /// A frame went out at \a now (or its turn was used up).
    void consume(Clock::time_point now);
    /// The start of the next slot; meaningful once a frame went out.
    Clock::time_point nextDue() const { return m_nextDue; }

private:
    const Clock::duration m_interval;
    const Clock::duration m_slack;
    bool m_started = false;
    Clock::time_point m_nextDue;
};

} // namespace lumbra
