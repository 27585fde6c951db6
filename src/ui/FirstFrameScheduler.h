#pragma once

#include "platform/Scheduler.h"

#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QWindow>

class QWidget;

namespace lumbra {

/// The start's queue: what is posted waits until the main window has first been exposed, so the
/// work the start queues (the saved displays, their previews) comes after the first frame instead
/// of before it. Posted tasks keep their order; timers run as the inner scheduler runs them.
class FirstFrameScheduler final : public QObject, public Scheduler {
public:
    /// How long the tasks wait for a window that is never exposed, started minimised for one.
    static constexpr Duration longestWait{1000};

    explicit FirstFrameScheduler(std::unique_ptr<Scheduler> inner);
    ~FirstFrameScheduler() override;

    /// Opens once \a window, shown, is first exposed, or longestWait from now.
    void watch(QWidget& window);
    /// Opens at once and runs the held tasks within this call, for work that must find them done.
    void openNow();
    /// Whether posted tasks go straight to the inner scheduler.
    bool isOpen() const { return m_open; }

    void post(Task task) override;
    std::shared_ptr<WorkItem> postAfter(Duration delay, Task task) override;
    std::unique_ptr<RepeatingTimer> repeat(Duration interval, Task task) override;
    Clock::time_point now() const override { return m_inner->now(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Hands the held tasks on, to the inner scheduler or, with \a runHere, to this call.
    void open(bool runHere = false);

    const std::unique_ptr<Scheduler> m_inner;
    std::vector<Task> m_held;
    QPointer<QWindow> m_window;
    std::shared_ptr<WorkItem> m_fallback;
    bool m_open = false;
};

} // namespace lumbra
