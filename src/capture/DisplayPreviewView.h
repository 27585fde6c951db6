#pragma once

#include "capture/CaptureContext.h"
#include "capture/CaptureLifecycle.h"
#include "capture/PreviewPicture.h"
#include "capture/PreviewZoom.h"
#include "capture/WindowMoveGesture.h"

#include <functional>
#include <memory>

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QMenu;
class QPainter;

namespace lumbra {

/// The content of a preview window: the captured picture, aspect-fit on black or zoomed, the
/// capture's status text over it, and an optional thin border. It owns the capture of its display
/// and passes the window's pointer, key and drag gestures on through its callbacks.
class DisplayPreviewView final : public QWidget {
    Q_OBJECT

public:
    /// Points from each side that the status text keeps clear.
    static constexpr int statusInset = 12;
    static constexpr qreal statusPointSize = 12;
    static constexpr int borderGrey = 153; // 0.6 of full

    DisplayPreviewView(CaptureContext& context, QWidget* parent = nullptr);
    ~DisplayPreviewView() override;

    CaptureLifecycle& lifecycle() { return m_lifecycle; }
    const QLabel& statusLabel() const { return *m_statusLabel; }

    // The setters only store the flag; whoever changes one calls updateBorder() afterwards, so
    // several changes take effect together in one repaint.
    bool borderVisible() const { return m_borderVisible; }
    void setBorderVisible(bool visible) { m_borderVisible = visible; }
    bool suppressBorder() const { return m_suppressBorder; }
    void setSuppressBorder(bool suppress) { m_suppressBorder = suppress; }
    /// Applies the flags: a one-point border when visible and not suppressed, else none.
    void updateBorder();
    /// The border width in points currently drawn.
    int borderWidth() const { return m_borderWidth; }

    /// Takes the hover state from where the pointer is now. The window system owes the view an
    /// enter or leave when the pointer crossed its edge while a menu held the pointer, or while the
    /// window was hidden and shown again; call this after such moments.
    void followPointer();

    // Zoom, in device pixels per display pixel. While zoomed, a drag pans the picture instead of
    // moving the window, and the capture delivers as many pixels as the zoomed picture needs.
    /// How long the zoom's percentage shows in the middle after a change.
    static constexpr Scheduler::Duration zoomLabelDuration{1000};
    bool isZoomed() const { return m_zoom.isZoomed(); }
    double zoomScale() const;
    bool canZoomIn() const;
    bool canZoomOut() const;
    /// One step in or out about the view's centre.
    void zoomIn();
    void zoomOut();
    /// One display pixel per device pixel.
    void showActualPixels();
    /// Back to the whole picture fitted to the view.
    void fitToWindow();
    /// Where the picture lies in the view, in points.
    QRectF pictureRect() const;
    const QLabel& zoomLabel() const { return *m_zoomLabel; }

    /// True when the pointer enters the view, false when it leaves; once per change.
    std::function<void(bool)> onHoverChanged;
    /// The menu to show for a context-menu request; it stays the provider's. Null: no menu.
    std::function<QMenu*()> menuProvider;
    /// Called on Esc; the key is taken even when this is unset.
    std::function<void()> onEscape;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyStatus();
    void layoutStatus();
    void reportOutputSize();
    void setHovered(bool hovered);
    QSizeF sourceSize() const;
    QSizeF deviceSize() const;
    void paintZoomed(QPainter& painter, const QImage& image);
    bool runZoomKey(const QKeyEvent& event);
    void zoomAbout(QPointF devicePoint, int direction);
    void zoomChanged();
    void updatePanCursor();

    CaptureLifecycle m_lifecycle;
    PreviewPicture m_picture;
    QLabel* m_statusLabel; // a child, owned by the view
    bool m_borderVisible = false;
    bool m_suppressBorder = false;
    int m_borderWidth = 0;
    bool m_hovered = false;

    // A left-button press that may turn into a window drag.
    WindowMoveGesture m_move{*this};

    Scheduler& m_scheduler;
    PreviewZoom m_zoom;
    QLabel* m_zoomLabel; // a child, owned by the view
    std::shared_ptr<WorkItem> m_zoomLabelHide;
    int m_wheelTurn = 0; // eighths of a degree not yet spent on a step
    bool m_panning = false;
    QPointF m_panLast; // in points
};

} // namespace lumbra
