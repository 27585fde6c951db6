#include "capture/PreviewZoom.h"

#include <algorithm>
#include <cmath>

namespace lumbra {

namespace {

// Steps this close to each other (relative) count as the same, so the fitted scale does not
// leave a step next to it that changes almost nothing.
constexpr double sameScale = 0.02;

bool isEmpty(QSizeF size)
{
    return !(size.width() > 0 && size.height() > 0);
}

// The corner along one side: the picture covers the view where it is larger, else it is centred.
double clampedCorner(double corner, double picture, double view)
{
    if (picture <= view)
        return (view - picture) / 2;
    return std::clamp(corner, view - picture, 0.0);
}

} // namespace

double PreviewZoom::fitScale(QSizeF source, QSizeF view)
{
    if (isEmpty(source) || isEmpty(view))
        return 1;
    return std::min(view.width() / source.width(), view.height() / source.height());
}

double PreviewZoom::scale(QSizeF source, QSizeF view) const
{
    return isZoomed() ? m_scale : fitScale(source, view);
}

double PreviewZoom::neighbour(QSizeF source, QSizeF view, int direction) const
{
    if (isEmpty(source) || isEmpty(view))
        return 0;
    const double fitted = fitScale(source, view);
    const double current = scale(source, view);
    double best = 0;
    auto consider = [&](double step) {
        const bool beyond =
            direction > 0 ? step > current * (1 + sameScale) : step < current * (1 - sameScale);
        if (!beyond)
            return;
        if (best == 0 || (direction > 0 ? step < best : step > best))
            best = step;
    };
    consider(fitted);
    // Nothing below the fitted scale: a picture smaller than the view shows nothing more.
    for (double step : steps) {
        if (step > fitted * (1 + sameScale))
            consider(step);
    }
    return best;
}

bool PreviewZoom::canZoomIn(QSizeF source, QSizeF view) const
{
    return neighbour(source, view, +1) > 0;
}

bool PreviewZoom::canZoomOut(QSizeF source, QSizeF view) const
{
    return neighbour(source, view, -1) > 0;
}

void PreviewZoom::zoomIn(QSizeF source, QSizeF view, QPointF anchor)
{
    if (const double next = neighbour(source, view, +1); next > 0)
        setScale(next, source, view, anchor);
}

void PreviewZoom::zoomOut(QSizeF source, QSizeF view, QPointF anchor)
{
    if (const double next = neighbour(source, view, -1); next > 0)
        setScale(next, source, view, anchor);
}

void PreviewZoom::setScale(double scale, QSizeF source, QSizeF view, QPointF anchor)
{
    if (isEmpty(source) || isEmpty(view) || !(scale > 0))
        return;
    if (std::abs(scale - fitScale(source, view)) <= scale * 1e-9) {
        fit();
        return;
    }
    const QRectF before = clampedRect(source, view);
    // The fraction of the picture under the anchor, which the new picture puts under it again.
    const QPointF fraction((anchor.x() - before.x()) / before.width(),
                           (anchor.y() - before.y()) / before.height());
    const QSizeF size = source * scale;
    m_scale = scale;
    keepRect(QRectF(anchor - QPointF(fraction.x() * size.width(), fraction.y() * size.height()), size), view);
}

void PreviewZoom::fit()
{
    m_scale = 0;
    m_centre = QPointF(0.5, 0.5);
}

bool PreviewZoom::canPan(QSizeF source, QSizeF view) const
{
    if (!isZoomed() || isEmpty(source) || isEmpty(view))
        return false;
    const QSizeF size = source * m_scale;
    return size.width() > view.width() || size.height() > view.height();
}

void PreviewZoom::pan(QPointF delta, QSizeF source, QSizeF view)
{
    if (!isZoomed() || isEmpty(source) || isEmpty(view))
        return;
    keepRect(clampedRect(source, view).translated(delta), view);
}

QRectF PreviewZoom::pictureRect(QSizeF source, QSizeF view) const
{
    const QRectF rect = clampedRect(source, view);
    return QRectF(QPointF(std::round(rect.x()), std::round(rect.y())), rect.size());
}

QRectF PreviewZoom::clampedRect(QSizeF source, QSizeF view) const
{
    const QSizeF size = source * scale(source, view);
    const double x = view.width() / 2 - m_centre.x() * size.width();
    const double y = view.height() / 2 - m_centre.y() * size.height();
    return QRectF(clampedCorner(x, size.width(), view.width()),
                  clampedCorner(y, size.height(), view.height()), size.width(), size.height());
}

void PreviewZoom::keepRect(const QRectF& rect, QSizeF view)
{
    // Stored clamped, so a pan past an edge leaves no slack to travel back through.
    const double x = clampedCorner(rect.x(), rect.width(), view.width());
    const double y = clampedCorner(rect.y(), rect.height(), view.height());
    m_centre = QPointF((view.width() / 2 - x) / rect.width(), (view.height() / 2 - y) / rect.height());
}

} // namespace lumbra
