/*
 * Keeps tasks in a map ordered by due time and runs them on the caller's thread, against a clock
 * that moves only as the queue is worked off or advanced. One-shot, delayed and repeating tasks
 * all enter through the same insertion step. Running and advancing both drain the queue through
 * one routine that takes the front entry, moves the clock to its due time and calls the task. A
 * cancelled entry stays queued until its turn, so the queries have to skip it.
 */
#include "ManualScheduler.h"

namespace lumbra::test {

namespace {

class ManualRepeatingTimer final : public RepeatingTimer {
public:
    // Queue entries hold this flag weakly, so destroying the timer is what ends the repetition.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace

bool ManualScheduler::isDead(const Entry& entry)
{
    // A one-shot task has an empty weak pointer, which counts as expired, so the flag is consulted
    // only for a non-zero interval.
    return (entry.item && entry.item->isCancelled()) || (entry.interval.count() > 0 && entry.alive.expired());
}

void ManualScheduler::schedule(Clock::time_point due, Entry entry)
{
    // The sequence number makes each key unique and lets tasks due at the same instant run in the
    // order they were queued.
    m_queue.emplace(std::make_pair(due, m_sequence++), std::move(entry));
}

void ManualScheduler::post(Task task)
{
    schedule(m_now, Entry{std::move(task), nullptr, Duration{0}, {}});
}

std::shared_ptr<WorkItem> ManualScheduler::postAfter(Duration delay, Task task)
{
    auto item = std::make_shared<WorkItem>();
    schedule(m_now + delay, Entry{std::move(task), item, Duration{0}, {}});
    return item;
}

std::unique_ptr<RepeatingTimer> ManualScheduler::repeat(Duration interval, Task task)
{
    auto timer = std::make_unique<ManualRepeatingTimer>();
    schedule(m_now + interval, Entry{std::move(task), nullptr, interval, timer->alive});
    return timer;
}

bool ManualScheduler::runOneDueBy(Clock::time_point limit)
{
    if (m_queue.empty() || m_queue.begin()->first.first > limit)
        return false;
    auto node = m_queue.extract(m_queue.begin());
    const Clock::time_point due = node.key().first;
    Entry entry = std::move(node.mapped());
    if (due > m_now)
        m_now = due;
    // A dead entry still returns true, or the caller's loop would stop before the live entries
    // behind it.
    if (isDead(entry))
        return true;
    // The next tick is queued before the task runs and counts from the due time: a 10 ms timer due
    // at 10 is queued for 20. If the task destroys its timer, that tick is already dead when
    // reached.
    if (entry.interval.count() > 0)
        schedule(due + entry.interval, Entry{entry.task, nullptr, entry.interval, entry.alive});
    entry.task();
    return true;
}

void ManualScheduler::runPending()
{
    while (runOneDueBy(m_now)) {
    }
}

void ManualScheduler::advance(Duration span)
{
    const Clock::time_point target = m_now + span;
    while (runOneDueBy(target)) {
    }
    // With a span of 50 and the last task at 30, the loop leaves the clock at 30; this covers the
    // rest.
    m_now = target;
}

std::size_t ManualScheduler::pendingCount() const
{
    std::size_t count = 0;
    for (const auto& [key, entry] : m_queue)
        count += isDead(entry) ? 0 : 1;
    return count;
}

std::optional<Scheduler::Duration> ManualScheduler::nextDelay() const
{
    for (const auto& [key, entry] : m_queue) {
        if (!isDead(entry))
            return std::chrono::duration_cast<Duration>(key.first - m_now);
    }
    return std::nullopt;
}

} // namespace lumbra::test
