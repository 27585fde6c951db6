#pragma once

#include "platform/Scheduler.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace lumbra::test {

/// A scheduler on a virtual clock: nothing runs until the test turns the queue or moves the
/// clock, so delays of minutes are tested in microseconds.
class ManualScheduler final : public Scheduler {
public:
    void post(Task task) override;
    std::shared_ptr<WorkItem> postAfter(Duration delay, Task task) override;
    std::unique_ptr<RepeatingTimer> repeat(Duration interval, Task task) override;
    Clock::time_point now() const override { return m_now; }

    /// Runs every task due by now, including those posted while running, in order.
    void runPending();
    /// Moves the clock forward by \a span, running each task at its due time.
    void advance(Duration span);
    /// Tasks still waiting (cancelled ones excluded), and the delay of the earliest.
    std::size_t pendingCount() const;
    std::optional<Duration> nextDelay() const;

private:
    struct Entry {
        Task task;
        std::shared_ptr<WorkItem> item;
        Duration interval{0}; // non-zero: a repeating timer's tick
        std::weak_ptr<bool> alive;
    };
    static bool isDead(const Entry& entry);
    void schedule(Clock::time_point due, Entry entry);
    bool runOneDueBy(Clock::time_point limit);

    Clock::time_point m_now{};
    std::uint64_t m_sequence = 0;
    std::map<std::pair<Clock::time_point, std::uint64_t>, Entry> m_queue;
};

} // namespace lumbra::test
