#pragma once

#include <array>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace lumbra {

/// How a preview shows its picture: fitted to the view, or at a scale of its own with a pan.
/// Sizes and points are in device pixels: the source is the display's size in its own pixels,
/// the view is the widget's size and anchors lie in the widget. A value type; the view keeps one.
class PreviewZoom final {
public:
    /// Device pixels per display pixel that zooming in and out step through, those above the
    /// fitted scale; the fitted scale is the lowest step.
    static constexpr std::array<double, 9> steps{0.25, 1.0 / 3, 0.5, 2.0 / 3, 1.0, 1.5, 2.0, 3.0, 4.0};

    /// The scale at which the whole source fits the view; 1 when either is empty.
    static double fitScale(QSizeF source, QSizeF view);

    bool isZoomed() const { return m_scale > 0; }
    /// The scale in use: the fitted one while not zoomed.
    double scale(QSizeF source, QSizeF view) const;

    bool canZoomIn(QSizeF source, QSizeF view) const;
    bool canZoomOut(QSizeF source, QSizeF view) const;
    /// To the next step up or down; the point of the picture at \a anchor stays there.
    void zoomIn(QSizeF source, QSizeF view, QPointF anchor);
    void zoomOut(QSizeF source, QSizeF view, QPointF anchor);
    /// To \a scale, keeping the point at \a anchor; the fitted scale means fitted.
    void setScale(double scale, QSizeF source, QSizeF view, QPointF anchor);
    /// Back to fitted.
    void fit();

    /// True when the zoomed picture is larger than the view in some direction.
    bool canPan(QSizeF source, QSizeF view) const;
    /// Moves the picture by \a delta, as far as its edges allow.
    void pan(QPointF delta, QSizeF source, QSizeF view);

    /// Where the whole picture lies in the view, its corner on a whole pixel. It covers the view
    /// along a side where it is larger, and is centred along a side where it is smaller.
    QRectF pictureRect(QSizeF source, QSizeF view) const;

private:
    /// The next step beyond the current scale, up (+1) or down (-1); 0 when there is none.
    double neighbour(QSizeF source, QSizeF view, int direction) const;
    QRectF clampedRect(QSizeF source, QSizeF view) const;
    void keepRect(const QRectF& rect, QSizeF view);

    double m_scale = 0; // 0: fitted
    /// The point of the picture at the view's centre, as a fraction of the picture's size, so a
    /// change of the view's size keeps the same part in sight.
    QPointF m_centre{0.5, 0.5};
};

} // namespace lumbra
