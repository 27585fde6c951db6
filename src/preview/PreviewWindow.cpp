/*
 * Keeps the content widget under eight edge and corner grips and carries out the user's resizes in
 * one of two ways. If the window system accepts the resize, a repeating timer watches for the
 * release of the button and the proportions are corrected at the end. Otherwise the grips report
 * the pointer's positions and the release, and each step computes a new frame from the one at the
 * press. Both ways end in finishUserResize, which clears the state before it announces the end.
 * Moves by the user only set a flag, which the same timer clears.
 */
#include "preview/PreviewWindow.h"

#include "capture/WindowMoveGesture.h"
#include "preview/EdgeResize.h"
#include "preview/ResizeGrip.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWindow>

namespace lumbra {

namespace {

// One entry for each grip; the constructor gives the grip at the same index of m_grips these
// edges.
constexpr std::array<Qt::Edges, 8> gripEdges{
    Qt::LeftEdge,
    Qt::RightEdge,
    Qt::TopEdge,
    Qt::BottomEdge,
    Qt::TopEdge | Qt::LeftEdge,
    Qt::TopEdge | Qt::RightEdge,
    Qt::BottomEdge | Qt::LeftEdge,
    Qt::BottomEdge | Qt::RightEdge,
};

// In a 400 by 300 window the left grip is 4 by 288 at (0, 6) and the bottom right corner is 6 by 6
// at (394, 294). The side grips stop where the corners begin, so no two overlap.
QRect gripRect(Qt::Edges edges, QSize size)
{
    constexpr int t = PreviewWindow::gripThickness;
    constexpr int c = PreviewWindow::cornerGripSize;
    const int w = size.width();
    const int h = size.height();
    const int x = (edges & Qt::LeftEdge) ? 0 : (edges & Qt::RightEdge) ? w - t : c;
    const int y = (edges & Qt::TopEdge) ? 0 : (edges & Qt::BottomEdge) ? h - t : c;
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        return QRect((edges & Qt::LeftEdge) ? 0 : w - c, (edges & Qt::TopEdge) ? 0 : h - c, c, c);
    }
    return horizontal ? QRect(x, c, t, h - 2 * c) : QRect(c, y, w - 2 * c, t);
}

} // namespace

PreviewWindow::PreviewWindow(PointerButtons& pointer, Scheduler& scheduler)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_pointer(pointer), m_scheduler(scheduler)
{
    for (std::size_t i = 0; i < gripEdges.size(); ++i)
        m_grips[i] = new ResizeGrip(gripEdges[i], *this);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::setAllowsUnconstrainedFrame(bool allows)
{
    // A repeated call must not get past here: a second true would store the lifted limits over the
    // kept ones, and the real limits would be lost.
    if (allows == m_unconstrained)
        return;
    m_unconstrained = allows;
    if (allows) {
        m_keptMinimum = minimumSize();
        m_keptMaximum = maximumSize();
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // beginUserResize refuses to start in this mode, so a resize that is already running is
        // ended too.
        if (m_inUserResize)
            finishUserResize();
    } else {
        setMinimumSize(m_keptMinimum);
        setMaximumSize(m_keptMaximum);
    }
    for (ResizeGrip* grip : m_grips)
        grip->setVisible(!allows);
}

void PreviewWindow::setFrame(const QRect& frame)
{
    setGeometry(frame);
}

void PreviewWindow::setContent(QWidget* content)
{
    // The window owns its content, so the old widget is deleted here and pointers to it become
    // invalid. Null leaves the window without content.
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        content->show();
    }
    layoutChildren();
}

void PreviewWindow::layoutChildren()
{
    if (m_content) {
        m_content->setGeometry(rect());
        m_content->lower();
    }
    for (ResizeGrip* grip : m_grips) {
        grip->setGeometry(gripRect(grip->edges(), size()));
        // The grips must lie above the content, which covers the whole window, or the content
        // would get the presses at the edges.
        grip->raise();
    }
}

void PreviewWindow::beginUserResize(Qt::Edges edges, QPointF globalPosition)
{
    if (m_unconstrained)
        return;
    m_inUserResize = true;
    m_resizeEdges = edges;
    // The manual resize measures from this frame and press position, not from the previous step,
    // so rounding does not add up during a long drag.
    m_resizeStart = geometry();
    m_pressGlobal = globalPosition;
    m_systemResize = false;
    QWindow* handle = windowHandle();
    // The hint goes out before the resize starts, so that the window manager can apply it from the
    // first step.
    if (handle && m_hints && !m_aspect.isEmpty())
        m_hints->keepAspectRatio(*handle, m_aspect.toSize());
    // On refusal m_systemResize stays false, and followUserResize does the work from here on.
    if (handle && handle->startSystemResize(edges)) {
        // The window manager owns the pointer until the button is up; ask the server when that is.
        m_systemResize = true;
        watchButton();
    }
}

QRect PreviewWindow::frame() const
{
    const QWindow* handle = windowHandle();
    return handle ? handle->geometry() : geometry();
}

void PreviewWindow::beginUserMove()
{
    if (m_unconstrained || m_inUserResize)
        return;
    m_inUserMove = true;
    watchButton();
}

void PreviewWindow::watchButton()
{
    // One timer serves both moves and resizes; a second start while it runs changes nothing.
    if (m_buttonPoll)
        return;
    const QPointer<PreviewWindow> self(this);
    m_buttonPoll = m_scheduler.repeat(buttonPollInterval, [self] {
        if (self)
            self->pollButton();
    });
}

void PreviewWindow::followUserResize(QPointF globalPosition)
{
    // While the window system runs the resize, positions from the grips are ignored, as two
    // sources would fight over the frame.
    if (!m_inUserResize || m_systemResize)
        return;
    const QPoint delta = (globalPosition - m_pressGlobal).toPoint();
    setGeometry(EdgeResize::dragged(m_resizeStart, m_resizeEdges, delta, m_aspect));
}

void PreviewWindow::endUserResize()
{
    if (m_inUserResize)
        finishUserResize();
}

void PreviewWindow::pollButton()
{
    if (m_pointer.leftButtonDown())
        return;
    m_inUserMove = false;
    if (m_inUserResize)
        finishUserResize();
    m_buttonPoll.reset();
}

void PreviewWindow::finishUserResize()
{
    // m_inUserResize is still set during this correction, so listeners to frameChanged count it as
    // part of the user's resize. Both flags are cleared before userResizeEnded, whose listeners
    // see the resize as over.
    if (m_systemResize) {
        // The window manager resized freely; the proportions are put right as the last step.
        const QRect fitted = EdgeResize::fitted(geometry(), m_resizeEdges, m_aspect);
        if (fitted != geometry())
            setGeometry(fitted);
    }
    m_inUserResize = false;
    m_systemResize = false;
    m_buttonPoll.reset();
    emit userResizeEnded();
}

bool PreviewWindow::event(QEvent* event)
{
    if (event->type() == WindowMoveGesture::moveStartedEventType()) {
        beginUserMove();
        return true;
    }
    if (event->type() == QEvent::WindowActivate)
        emit activated();
    return QWidget::event(event);
}

void PreviewWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    emit frameChanged();
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The children are placed first, so listeners to frameChanged find the content and grips
    // already at the new size.
    layoutChildren();
    emit frameChanged();
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    // The controller's destructor reads this flag: if it is destroyed during the signal, it leaves
    // the window to deleteLater, so the lines below still run on a live object.
    m_closing = true;
    emit aboutToClose();
    m_closing = false;
    event->accept();
}

} // namespace lumbra
