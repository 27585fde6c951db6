#pragma once

#include "capture/WindowMoveGesture.h"

#include <array>
#include <functional>
#include <optional>

#include <QRectF>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace lumbra {

/// The title strip along the top edge of a preview: a translucent dark band with the window's
/// title in the middle and its close, minimise and zoom buttons at the left. It fades in and out
/// as a whole, and a drag on it moves the window. The owner sets its geometry.
class TitleOverlayView final : public QWidget {
    Q_OBJECT

public:
    /// The strip's height in points.
    static constexpr int stripHeight = 28;
    /// Points kept clear of the title on either side; the buttons live in the left one.
    static constexpr int titleMargin = 76;
    static constexpr qreal titlePointSize = 12;
    static constexpr int fadeMilliseconds = 150;

    enum class Button { Close, Minimize, Zoom };
    static constexpr std::array<Button, 3> buttons{Button::Close, Button::Minimize, Button::Zoom};

    explicit TitleOverlayView(QWidget* parent = nullptr);
    ~TitleOverlayView() override;

    void setTitle(const QString& title);
    const QString& title() const { return m_title; }
    /// The title as painted: shortened in the middle when it does not fit between the margins.
    const QString& shownTitle() const { return m_shownTitle; }
    /// Where the title is painted, centred, in the strip's coordinates.
    QRect titleRect() const;
    /// The round face of a button, in the strip's coordinates.
    static QRectF buttonRect(Button button);

    /// Fades the strip and its buttons to fully shown or fully transparent over
    /// fadeMilliseconds, or sets it at once. A call replaces a fade still running.
    void setChromeVisible(bool visible, bool animated);
    /// 0 (transparent, and clicks pass through to what lies below) to 1 (shown).
    qreal opacity() const { return m_opacity; }

    // Called on a click (press and release on the same button); unset, the click does nothing.
    std::function<void()> onCloseClicked;
    std::function<void()> onMinimizeClicked;
    std::function<void()> onZoomClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setOpacity(qreal opacity);
    void elideTitle();
    void setHoveredButton(std::optional<Button> button);
    std::optional<Button> buttonAt(QPointF position) const;
    const std::function<void()>& callbackFor(Button button) const;
    void paintChrome(QPainter& painter) const;
    void paintButton(QPainter& painter, Button button) const;

    QString m_title;
    QString m_shownTitle;
    qreal m_opacity = 1;
    QVariantAnimation m_fade;
    std::optional<Button> m_hoveredButton;
    std::optional<Button> m_pressedButton;
    WindowMoveGesture m_move{*this};
};

} // namespace lumbra
