#pragma once

#include "platform/Scheduler.h"

#include <QObject>

namespace lumbra {

/// Scheduler served by the Qt event loop of the main thread.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    void post(Task task) override;
    std::shared_ptr<WorkItem> postAfter(Duration delay, Task task) override;
    std::unique_ptr<RepeatingTimer> repeat(Duration interval, Task task) override;
    Clock::time_point now() const override;

private:
    // Tasks are bound to this object so that none runs once the scheduler is gone.
    std::unique_ptr<QObject> m_context;
};

} // namespace lumbra
