#include "capture/WindowMoveGesture.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace lumbra {

QEvent::Type WindowMoveGesture::moveStartedEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void WindowMoveGesture::begin(QPointF globalPosition)
{
    m_pressed = true;
    m_movingByHand = false;
    m_pressGlobal = globalPosition;
    m_windowStart = m_widget.window()->pos();
}

void WindowMoveGesture::follow(QPointF globalPosition)
{
    if (!m_pressed)
        return;
    const QPoint travel = (globalPosition - m_pressGlobal).toPoint();
    if (!m_movingByHand) {
        if (travel.manhattanLength() < threshold)
            return;
        QEvent started(moveStartedEventType());
        QCoreApplication::sendEvent(m_widget.window(), &started);
        // Once the window manager has started its own move, it owns the rest of the drag.
        if (QWindow* handle = m_widget.window()->windowHandle(); handle && handle->startSystemMove()) {
            m_pressed = false;
            return;
        }
        m_movingByHand = true;
    }
    m_widget.window()->move(m_windowStart + travel);
}

void WindowMoveGesture::end()
{
    m_pressed = false;
    m_movingByHand = false;
}

} // namespace lumbra
