/*
 * Places a rectangle by scanning candidate rows from the top and putting it right of everything
 * that reaches into the row. keptOrPlaced() tries the wanted position with fits() first and falls
 * back to this scan. Empty rectangles in the occupied list block nothing.
 */
#include "platform/x11/MonitorPlacement.h"

#include <algorithm>

namespace lumbra {

namespace {

// QRect::right() and bottom() are the last pixel inside; the edges here are one past it.
int rightEdge(const QRect& r)
{
    return r.x() + r.width();
}

int bottomEdge(const QRect& r)
{
    return r.y() + r.height();
}

bool overlapsRows(const QRect& r, int top, int bottom)
{
    return !r.isEmpty() && r.y() < bottom && bottomEdge(r) > top;
}

} // namespace

std::optional<QRect> MonitorPlacement::place(QSize size, const std::vector<QRect>& occupied, QSize maxScreen)
{
    if (size.isEmpty())
        return std::nullopt;

    std::vector<int> rows = {0};
    for (const QRect& r : occupied) {
        if (!r.isEmpty() && bottomEdge(r) > 0)
            rows.push_back(bottomEdge(r));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    for (const int top : rows) {
        const int bottom = top + size.height();
        // Rows are sorted, so each later one would end even lower.
        if (bottom > maxScreen.height())
            break;
        // Starts past the rightmost monitor in the band, so gaps between monitors stay unused.
        // With 1920x1080 at (0,0), 1280x1024 at (1920,0) and a 3840 wide limit, an 800x600 monitor
        // fails in row 0 (3200 + 800) and lands at (1920,1024).
        int left = 0;
        for (const QRect& r : occupied) {
            if (overlapsRows(r, top, bottom))
                left = std::max(left, rightEdge(r));
        }
        if (left + size.width() <= maxScreen.width())
            return QRect(QPoint(left, top), size);
    }
    return std::nullopt;
}

bool MonitorPlacement::fits(const QRect& rect, const std::vector<QRect>& occupied, QSize maxScreen)
{
    if (rect.isEmpty() || rect.x() < 0 || rect.y() < 0 || rightEdge(rect) > maxScreen.width() ||
        bottomEdge(rect) > maxScreen.height())
        return false;
    return std::none_of(occupied.begin(), occupied.end(),
                        [&](const QRect& r) { return !r.isEmpty() && r.intersects(rect); });
}

std::optional<QRect> MonitorPlacement::keptOrPlaced(const QRect& wanted, const std::vector<QRect>& occupied,
                                                    QSize maxScreen)
{
    if (fits(wanted, occupied, maxScreen))
        return wanted;
    return place(wanted.size(), occupied, maxScreen);
}

} // namespace lumbra
