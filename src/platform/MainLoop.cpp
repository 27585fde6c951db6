/*
 * Queues the task on the application object, so it runs in that object's thread.
 */
#include "platform/MainLoop.h"

#include <QCoreApplication>

namespace lumbra {

void MainLoop::later(std::function<void()> task)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

} // namespace lumbra
