#include "preview/ScreenFit.h"

#include <algorithm>

namespace lumbra {

namespace {

qint64 area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// The screen that holds most of \a frame, or null when none holds any of it.
const QRect* mostOf(const QRect& frame, const std::vector<QRect>& screens)
{
    const QRect* best = nullptr;
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        const qint64 shared = area(screen.intersected(frame));
        if (shared > bestArea) {
            best = &screen;
            bestArea = shared;
        }
    }
    return best;
}

} // namespace

bool ScreenFit::mostlyOff(const QRect& frame, const std::vector<QRect>& screens)
{
    if (frame.isEmpty())
        return std::none_of(screens.begin(), screens.end(),
                            [&](const QRect& screen) { return screen.contains(frame.topLeft()); });
    // Screens side by side share no area, so the parts on each add up; overlapping (mirrored)
    // screens could count a part twice, which is capped by the frame itself.
    qint64 seen = 0;
    for (const QRect& screen : screens)
        seen += area(screen.intersected(frame));
    return std::min(seen, area(frame)) * 2 < area(frame);
}

QRect ScreenFit::rescued(const QRect& frame, const std::vector<QRect>& screens)
{
    if (screens.empty() || !mostlyOff(frame, screens))
        return frame;
    return QRect(screens.front().topLeft() + QPoint(cornerInset, cornerInset), frame.size());
}

QRect ScreenFit::inside(const QRect& frame, const std::vector<QRect>& screens)
{
    const QRect placed = rescued(frame, screens);
    const QRect* screen = mostOf(placed, screens);
    if (!screen)
        return placed;
    // The right and bottom edges first, so that a frame larger than the screen keeps its top-left
    // on the screen.
    int x = std::min(placed.x(), screen->x() + screen->width() - placed.width());
    int y = std::min(placed.y(), screen->y() + screen->height() - placed.height());
    x = std::max(x, screen->x());
    y = std::max(y, screen->y());
    return QRect(QPoint(x, y), placed.size());
}

} // namespace lumbra
