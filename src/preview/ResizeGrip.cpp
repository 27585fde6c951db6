/*
 * Turns a left-button drag on a grip into calls to the preview window, which does the resizing:
 * the press begins it with the grip's edges, moves pass on the pointer's position, and the release
 * ends it.
 */
#include "preview/ResizeGrip.h"

#include "preview/PreviewWindow.h"

#include <QMouseEvent>

namespace lumbra {

namespace {

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = (edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

ResizeGrip::ResizeGrip(Qt::Edges edges, PreviewWindow& window)
    : QWidget(&window), m_edges(edges), m_window(window)
{
    setCursor(cursorFor(edges));
}

void ResizeGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The position is global because the grip moves along with the edge it drags, so local
    // positions would shift under a still pointer.
    m_window.beginUserResize(m_edges, event->globalPosition());
}

void ResizeGrip::mouseMoveEvent(QMouseEvent* event)
{
    // A move has no button of its own, so the set of held buttons is tested instead of button().
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    m_window.followUserResize(event->globalPosition());
}

void ResizeGrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_window.endUserResize();
}

} // namespace lumbra
