#pragma once

#include "platform/PointerButtons.h"
#include "platform/Scheduler.h"
#include "platform/WindowHints.h"

#include <array>
#include <memory>

#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QWidget>

namespace lumbra {

class ResizeGrip;

/// The frameless top-level window of a preview. Its one content widget fills it; along its edges
/// and corners thin grips, which paint nothing, let the user resize it while it keeps the aspect
/// ratio it is given. The window manager runs the resize where it accepts the request; elsewhere
/// the window follows the pointer by hand.
///
/// Frames are in desktop coordinates: origin at the top-left of the virtual desktop, y growing
/// downwards; the frame is the window's geometry(), which has no decoration around it.
class PreviewWindow final : public QWidget {
    Q_OBJECT

public:
    /// Points from the edge that start a resize, and the side of the square grips at the corners.
    static constexpr int gripThickness = 4;
    static constexpr int cornerGripSize = 6;
    /// How often the pointer is asked whether the button is still down while the window manager
    /// runs a resize (it holds the pointer, so no release reaches the window).
    static constexpr Scheduler::Duration buttonPollInterval{30};

    PreviewWindow(PointerButtons& pointer, Scheduler& scheduler);
    ~PreviewWindow() override;

    /// While false the window keeps its size limits and the user's resizes keep the aspect ratio.
    /// While true the limits are lifted, so setFrame() applies any frame exactly, and the grips are
    /// off. Qt itself puts no bound on where a top-level goes; a window manager may still move a
    /// mapped window, which no client can forbid short of bypassing the manager altogether.
    bool allowsUnconstrainedFrame() const { return m_unconstrained; }
    void setAllowsUnconstrainedFrame(bool allows);
    void setFrame(const QRect& frame);

    /// Makes \a content the window's one child that fills it; the window takes it over.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    /// Where the window manager is told to keep the proportions during its resizes; null: not told,
    /// and the proportions are put right when the resize ends. Must outlive the window.
    void setWindowHints(WindowHints* hints) { m_hints = hints; }

    /// Width to height of what the window shows; empty for none.
    void setAspectRatio(const QSizeF& aspect) { m_aspect = aspect; }
    const QSizeF& aspectRatio() const { return m_aspect; }

    /// The frame as the window system has it. While the window manager moves and resizes in one
    /// step, geometry() briefly has the new size at the old place; this has both.
    QRect frame() const;

    /// True from the start of a resize by the user until the left button is up.
    bool isInUserResize() const { return m_inUserResize; }
    /// True from the start of a drag by the user that moves the window until the left button is
    /// up; the drag's gesture announces its start to the window.
    bool isInUserMove() const { return m_inUserMove; }
    void beginUserMove();
    /// True while the window's close is being announced (aboutToClose is running).
    bool isClosing() const { return m_closing; }

    // The grips' gestures, in global coordinates.
    void beginUserResize(Qt::Edges edges, QPointF globalPosition);
    void followUserResize(QPointF globalPosition);
    void endUserResize();

signals:
    /// The window moved or changed size; geometry() is already the new frame.
    void frameChanged();
    /// A resize by the user has ended, with its last frame applied.
    void userResizeEnded();
    /// The window became the active window.
    void activated();
    /// The window is about to close and is still visible.
    void aboutToClose();

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layoutChildren();
    void pollButton();
    void finishUserResize();
    void watchButton();

    PointerButtons& m_pointer;
    Scheduler& m_scheduler;
    WindowHints* m_hints = nullptr;
    QWidget* m_content = nullptr;         // a child
    std::array<ResizeGrip*, 8> m_grips{}; // children
    QSizeF m_aspect;
    bool m_unconstrained = false;
    QSize m_keptMinimum;
    QSize m_keptMaximum;
    bool m_closing = false;

    bool m_inUserResize = false;
    bool m_inUserMove = false;
    bool m_systemResize = false;
    Qt::Edges m_resizeEdges;
    QRect m_resizeStart;
    QPointF m_pressGlobal;
    std::unique_ptr<RepeatingTimer> m_buttonPoll;
};

} // namespace lumbra
