#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace lumbra {

/// A unit of delayed work that can be called off before it runs.
class WorkItem final {
public:
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

private:
    bool m_cancelled = false;
};

/// A running repeating timer; destroying it stops the timer.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
};

/// The main queue of the program: every task runs on the main thread, one at a time,
/// in the order of its due time and, for equal times, in the order it was posted.
class Scheduler {
public:
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::milliseconds;

    virtual ~Scheduler() = default;

    /// Runs \a task on a later turn of the main queue, never inside this call.
    virtual void post(Task task) = 0;

    /// Runs \a task once \a delay has passed, unless the returned item was cancelled first.
    virtual std::shared_ptr<WorkItem> postAfter(Duration delay, Task task) = 0;

    /// Runs \a task every \a interval until the returned timer is destroyed.
    virtual std::unique_ptr<RepeatingTimer> repeat(Duration interval, Task task) = 0;

    /// The scheduler's clock: real time in the program, virtual time in tests.
    virtual Clock::time_point now() const = 0;
};

} // namespace lumbra
