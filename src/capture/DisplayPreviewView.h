#pragma once

#include "capture/CaptureContext.h"
#include "capture/CaptureLifecycle.h"
#include "capture/ImageLayer.h"
#include "capture/WindowMoveGesture.h"

#include <functional>

#include <QPoint>
#include <QPointF>
#include <QWidget>

class QLabel;
class QMenu;

namespace lumbra {

/// The content of a preview window: the captured picture, aspect-fit on black, the capture's
/// status text over it, and an optional thin border. It owns the capture of its display and
/// passes the window's pointer, key and drag gestures on through its callbacks.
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

    /// True when the pointer enters the view, false when it leaves; once per change.
    std::function<void(bool)> onHoverChanged;
    /// The menu to show for a context-menu request; it stays the provider's. Null: no menu.
    std::function<QMenu*()> menuProvider;
    /// Called on Esc; the key is taken even when this is unset.
    std::function<void()> onEscape;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyStatus();
    void layoutStatus();
    void reportOutputSize();
    void setHovered(bool hovered);

    CaptureLifecycle m_lifecycle;
    ImageLayer m_imageLayer;
    QLabel* m_statusLabel; // a child, owned by the view
    bool m_borderVisible = false;
    bool m_suppressBorder = false;
    int m_borderWidth = 0;
    bool m_hovered = false;

    // A left-button press that may turn into a window drag.
    WindowMoveGesture m_move{*this};
};

} // namespace lumbra
