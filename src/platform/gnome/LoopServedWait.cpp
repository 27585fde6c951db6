#include "platform/gnome/LoopServedWait.h"

#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace lumbra {

void LoopServedWait::run(const std::function<void()>& work)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
        // Queued, so it also ends a loop that has not begun yet.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The loop also ends early when the application is told to exit; the work is waited for
    // all the same, since what it touches lives on this thread's stack.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

} // namespace lumbra
