/*
 * Works out a window frame during an edge drag in two steps: the dragged edges are moved first,
 * then one side is recomputed from the other to restore the aspect ratio. No state is kept between
 * calls.
 */
#include "preview/EdgeResize.h"

#include <algorithm>
#include <cmath>

namespace lumbra {

QRect EdgeResize::dragged(const QRect& start, Qt::Edges edges, QPoint delta, const QSizeF& aspect)
{
    int left = start.x();
    int top = start.y();
    // One past the last pixel, unlike QRect::right(), so that widths are plain differences.
    int right = start.x() + start.width();
    int bottom = start.y() + start.height();
    // Each limit leaves at least one pixel, so an edge pulled past its opposite cannot turn the
    // frame inside out.
    if (edges & Qt::LeftEdge)
        left = std::min(left + delta.x(), right - 1);
    else if (edges & Qt::RightEdge)
        right = std::max(right + delta.x(), left + 1);
    if (edges & Qt::TopEdge)
        top = std::min(top + delta.y(), bottom - 1);
    else if (edges & Qt::BottomEdge)
        bottom = std::max(bottom + delta.y(), top + 1);
    return fitted(QRect(left, top, right - left, bottom - top), edges, aspect);
}

QRect EdgeResize::fitted(const QRect& frame, Qt::Edges edges, const QSizeF& aspect)
{
    if (aspect.isEmpty())
        return frame;
    const bool heightLeads = !(edges & (Qt::LeftEdge | Qt::RightEdge));
    int width = frame.width();
    int height = frame.height();
    if (heightLeads)
        width = std::max(1, static_cast<int>(std::lround(height * aspect.width() / aspect.height())));
    else
        height = std::max(1, static_cast<int>(std::lround(width * aspect.height() / aspect.width())));

    // The dragged edges give way; the others stay put.
    const int left = (edges & Qt::LeftEdge) ? frame.x() + frame.width() - width : frame.x();
    // With y 100 and the height going from 300 to 225, a dragged top moves to 175 and the bottom
    // stays at 400.
    const int top = (edges & Qt::TopEdge) ? frame.y() + frame.height() - height : frame.y();
    return QRect(left, top, width, height);
}

} // namespace lumbra
