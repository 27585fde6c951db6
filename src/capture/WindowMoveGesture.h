#pragma once

#include <QEvent>
#include <QPoint>
#include <QPointF>

class QWidget;

namespace lumbra {

/// A left-button drag that moves the top-level window of a widget: the window keeps the offset
/// from the pointer it had at the press. The widget forwards the press, the moves and the release
/// in global coordinates.
class WindowMoveGesture final {
public:
    /// Pointer travel, in points, before a press becomes a move, so a plain click moves nothing.
    static constexpr int threshold = 3;

    /// The type of the event sent to the top-level window when a drag starts to move it, so the
    /// window can tell the user's moves from those of the program or the window manager.
    static QEvent::Type moveStartedEventType();

    explicit WindowMoveGesture(QWidget& widget) : m_widget(widget) {}

    void begin(QPointF globalPosition);
    void follow(QPointF globalPosition);
    void end();
    /// True from begin() until end().
    bool isActive() const { return m_pressed; }

private:
    QWidget& m_widget;
    bool m_pressed = false;
    bool m_moving = false;
    QPointF m_pressGlobal;
    QPoint m_windowStart;
};

} // namespace lumbra
