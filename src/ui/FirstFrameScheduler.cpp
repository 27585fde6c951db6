/*
 * Holds posted tasks in a list until the watched window is exposed, the fallback timer fires or
 * openNow() is called, then passes them on in order. Opening happens once and is final: later
 * posts go straight to the inner scheduler. Delayed and repeating work is not held here.
 */
#include "ui/FirstFrameScheduler.h"

#include <utility>

#include <QEvent>
#include <QWidget>

namespace lumbra {

FirstFrameScheduler::FirstFrameScheduler(std::unique_ptr<Scheduler> inner) : m_inner(std::move(inner)) {}

FirstFrameScheduler::~FirstFrameScheduler()
{
    if (m_fallback)
        m_fallback->cancel();
}

void FirstFrameScheduler::watch(QWidget& window)
{
    if (m_open)
        return;
    // Null while the widget has no native window yet; then only the fallback or openNow() opens
    // the queue.
    m_window = window.windowHandle();
    if (m_window)
        m_window->installEventFilter(this);
    const QPointer<FirstFrameScheduler> self(this);
    m_fallback = m_inner->postAfter(longestWait, [self] {
        if (self)
            self->open();
    });
}

void FirstFrameScheduler::post(Task task)
{
    if (m_open)
        m_inner->post(std::move(task));
    else
        m_held.push_back(std::move(task));
}

std::shared_ptr<WorkItem> FirstFrameScheduler::postAfter(Duration delay, Task task)
{
    return m_inner->postAfter(delay, std::move(task));
}

std::unique_ptr<RepeatingTimer> FirstFrameScheduler::repeat(Duration interval, Task task)
{
    return m_inner->repeat(interval, std::move(task));
}

bool FirstFrameScheduler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
        open();
    return QObject::eventFilter(watched, event);
}

void FirstFrameScheduler::openNow()
{
    open(true);
}

void FirstFrameScheduler::open(bool runHere)
{
    if (m_open)
        return;
    // Set before the held tasks run, so a task that posts another sends it to the inner scheduler,
    // not to the list being emptied.
    m_open = true;
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_fallback)
        m_fallback->cancel();
    // Unless asked, posted and not run here: the window paints its first frame on this turn.
    for (Task& task : std::exchange(m_held, {})) {
        if (runHere)
            task();
        else
            m_inner->post(std::move(task));
    }
}

} // namespace lumbra
