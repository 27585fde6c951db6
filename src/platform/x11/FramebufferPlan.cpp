/*
 * Sizes a framebuffer from the origin to the far edges of the rectangles it must hold.
 */
#include "platform/x11/FramebufferPlan.h"

#include <algorithm>

namespace lumbra {

QSize FramebufferPlan::grownFor(QSize current, const QRect& rect)
{
    return current.expandedTo(QSize(rect.x() + rect.width(), rect.y() + rect.height()));
}

QSize FramebufferPlan::shrunkFor(QSize current, const std::vector<QRect>& inUse, QSize floor, QSize minimum)
{
    QSize needed = floor.expandedTo(minimum);
    for (const QRect& r : inUse) {
        if (!r.isEmpty())
            needed = grownFor(needed, r);
    }
    // Each side takes the smaller value, so this never enlarges: 3840x1080 with 1920x1200 needed
    // gives 1920x1080.
    return current.boundedTo(needed);
}

} // namespace lumbra
