/*
 * Runs tasks through Qt's event loop as queued calls, single shots and repeating timers. Posted
 * and delayed tasks have m_context as their receiver, so those still pending are dropped once it
 * is destroyed. A repeating timer does not depend on it and lives as long as its returned object.
 */
#include "platform/QtScheduler.h"

#include <QTimer>

namespace lumbra {

namespace {

class QtRepeatingTimer final : public RepeatingTimer {
public:
    QtRepeatingTimer(Scheduler::Duration interval, Scheduler::Task task)
    {
        m_timer.setInterval(interval);
        // The connection ends with m_timer, so destroying this object stops the calls.
        QObject::connect(&m_timer, &QTimer::timeout, std::move(task));
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

QtScheduler::QtScheduler() : m_context(std::make_unique<QObject>()) {}

QtScheduler::~QtScheduler() = default;

void QtScheduler::post(Task task)
{
    // Queued even from the same thread, so the task does not run inside post().
    QMetaObject::invokeMethod(m_context.get(), std::move(task), Qt::QueuedConnection);
}

std::shared_ptr<WorkItem> QtScheduler::postAfter(Duration delay, Task task)
{
    auto item = std::make_shared<WorkItem>();
    // The closure and the caller share the item. Cancelling leaves the timer running and skips the
    // task when it fires; merely dropping the returned pointer cancels nothing.
    QTimer::singleShot(delay, Qt::PreciseTimer, m_context.get(), [item, task = std::move(task)] {
        if (!item->isCancelled())
            task();
    });
    return item;
}

std::unique_ptr<RepeatingTimer> QtScheduler::repeat(Duration interval, Task task)
{
    return std::make_unique<QtRepeatingTimer>(interval, std::move(task));
}

Scheduler::Clock::time_point QtScheduler::now() const
{
    return Clock::now();
}

} // namespace lumbra
