#include "capture/WindowMoveGesture.h"

#include <QCoreApplication>
#include <QWidget>

namespace lumbra {

QEvent::Type WindowMoveGesture::moveStartedEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void WindowMoveGesture::begin(QPointF globalPosition)
{
    m_pressed = true;
    m_moving = false;
    m_pressGlobal = globalPosition;
    m_windowStart = m_widget.window()->pos();
}

void WindowMoveGesture::follow(QPointF globalPosition)
{
    if (!m_pressed)
        return;
    const QPoint travel = (globalPosition - m_pressGlobal).toPoint();
    if (!m_moving) {
        if (travel.manhattanLength() < threshold)
            return;
        QEvent started(moveStartedEventType());
        QCoreApplication::sendEvent(m_widget.window(), &started);
        m_moving = true;
    }
    // Not the window manager's move: it starts from where the pointer is when asked, so the travel
    // up to there, past the threshold, would be lost. The pointer's global position does not
    // depend on the window moving under it, so the window stays exactly under the press.
    m_widget.window()->move(m_windowStart + travel);
}

void WindowMoveGesture::end()
{
    m_pressed = false;
    m_moving = false;
}

} // namespace lumbra
