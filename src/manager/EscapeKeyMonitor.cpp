#include "manager/EscapeKeyMonitor.h"

#include <QApplication>
#include <QKeyEvent>

namespace lumbra {

EscapeKeyMonitor::EscapeKeyMonitor(std::function<bool()> handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

EscapeKeyMonitor::~EscapeKeyMonitor()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool EscapeKeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // An unused press travels up through the parents and passes here at each step; the handler
    // answers the same every time, so that is harmless.
    // An open menu or a dialog has a use of its own for Esc: closing itself.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        !QApplication::activePopupWidget() && !QApplication::activeModalWidget() && m_handler && m_handler())
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace lumbra
