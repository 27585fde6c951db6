/*
 * Computes previews' places from its arguments alone, with no state, in two ways. Fitted previews
 * get both size and place: areaBeside() tries fittedFrames() in each strip around a kept-free
 * area, and fittedFrames() takes its grid from fittedColumns(). Previews that keep their sizes get
 * only corners: keptSizeColumns() gives a column count that keptSizeCorners() can lay out around
 * an anchor. Work is done in doubles and rounded only for the results.
 */
#include "manager/TileGeometry.h"

#include <algorithm>
#include <cmath>

namespace lumbra {

namespace {

// Rows needed for a items in b columns, a last partial row included: 5 in 2 gives (5 + 1) / 2 = 3.
// b must be positive.
int ceilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

int rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

QRectF TileGeometry::tilingArea(const QRect& available)
{
    return QRectF(available).adjusted(areaInset, areaInset, -areaInset, -areaInset);
}

// Grids are capped at count so that no column stays empty: two previews under Grid4 get 2 columns.
// A count of 0 can give 0 columns. Both callers work out Auto themselves.
int TileGeometry::tableColumns(TileLayout layout, int count)
{
    switch (layout) {
    case TileLayout::Horizontal:
        return count;
    case TileLayout::Vertical:
        return 1;
    case TileLayout::Grid2:
        return std::min(count, 2);
    case TileLayout::Grid3:
        return std::min(count, 3);
    case TileLayout::Grid4:
        return std::min(count, 4);
    case TileLayout::Auto:
        break;
    }
    return 1;
}

int TileGeometry::fittedColumns(TileLayout layout, const std::vector<double>& ratios, const QRectF& area)
{
    const int count = static_cast<int>(ratios.size());
    if (layout != TileLayout::Auto)
        return tableColumns(layout, count);
    int columns = 1;
    double best = 0;
    // With two ratios of 0.5 in 1000 x 600, one column gives widths of min(299 / 0.5, 1000) = 598
    // and two columns give 499, so one column wins.
    for (int c = 1; c <= count; ++c) {
        const int rows = ceilDiv(count, c);
        const double cellHeight = (area.height() - (rows - 1) * gap) / rows;
        const double cellWidth = (area.width() - (c - 1) * gap) / c;
        double score = 0;
        for (double ratio : ratios) {
            const double fitWidth = std::min(cellHeight / ratio, cellWidth);
            // Height is width times ratio, so this adds the preview's area.
            score += fitWidth * fitWidth * ratio;
        }
        // Strictly greater, so that a tie keeps the fewer columns.
        if (score > best) {
            columns = c;
            best = score;
        }
    }
    return columns;
}

std::vector<QRect> TileGeometry::fittedFrames(TileLayout layout, const std::vector<double>& ratios,
                                              const QRectF& area)
{
    std::vector<QRect> frames;
    if (ratios.empty())
        return frames;
    const int count = static_cast<int>(ratios.size());
    const int columns = std::max(1, fittedColumns(layout, ratios, area));
    const int rows = ceilDiv(count, columns);
    const double gapWidth = (columns - 1) * gap;
    const double gapHeight = (rows - 1) * gap;
    const double cellWidth = (area.width() - gapWidth) / columns;
    const double tallest = *std::max_element(ratios.begin(), ratios.end());
    // The tallest shape must fit the row height, and the slot must fit the cell width. Ratios 0.5
    // and 1 side by side in 1000 x 600 give min(600, 499) = 499, so the slots are 499 square and
    // the first preview is 249.5 high.
    const double slotWidth = std::min((area.height() - gapHeight) / rows / tallest, cellWidth);
    const double slotHeight = tallest * slotWidth;
    // The block is centred as a whole; a last row that isn't full starts at its left edge.
    const double left = area.center().x() - (gapWidth + columns * slotWidth) * 0.5;
    const double top = area.center().y() - (rows * slotHeight + gapHeight) * 0.5;
    frames.reserve(ratios.size());
    for (int j = 0; j < count; ++j) {
        const int row = j / columns;
        const int column = j % columns;
        const QRectF cell(left + column * (gap + slotWidth), top + row * (gap + slotHeight), slotWidth,
                          slotHeight);
        double fitWidth = slotWidth;
        double fitHeight = ratios[j] * slotWidth;
        if (fitHeight > slotHeight) {
            fitWidth = slotHeight / ratios[j];
            fitHeight = slotHeight;
        }
        frames.emplace_back(rounded(cell.center().x() - fitWidth * 0.5),
                            rounded(cell.center().y() - fitHeight * 0.5), rounded(fitWidth),
                            rounded(fitHeight));
    }
    return frames;
}

QRectF TileGeometry::areaBeside(TileLayout layout, const std::vector<double>& ratios, const QRectF& area,
                                const QRect& keptFree)
{
    // Grown before the test, so an area that merely comes within areaInset of the tiling area also
    // counts as in the way.
    const QRectF kept = QRectF(keptFree).adjusted(-areaInset, -areaInset, areaInset, areaInset);
    if (ratios.empty() || !kept.intersects(area))
        return area;
    // Left and right strips take the full height, upper and lower ones the full width, so they
    // overlap at the corners; only one is chosen.
    const QRectF parts[] = {
        QRectF(QPointF(area.left(), area.top()), QPointF(kept.left(), area.bottom())),
        QRectF(QPointF(kept.right(), area.top()), QPointF(area.right(), area.bottom())),
        QRectF(QPointF(area.left(), area.top()), QPointF(area.right(), kept.top())),
        QRectF(QPointF(area.left(), kept.bottom()), QPointF(area.right(), area.bottom())),
    };
    QRectF best = area;
    double bestCovered = 0;
    for (const QRectF& part : parts) {
        // A kept area reaching an edge leaves no strip there, and the subtraction gives a width or
        // height of zero or less.
        if (part.width() <= 0 || part.height() <= 0)
            continue;
        double covered = 0;
        bool wideEnough = true;
        for (const QRect& frame : fittedFrames(layout, ratios, part)) {
            covered += double(frame.width()) * frame.height();
            wideEnough = wideEnough && frame.width() >= minimumBesideWidth;
        }
        // One preview that is too narrow rules out the whole strip. On a tie the earlier strip
        // stays.
        if (wideEnough && covered > bestCovered) {
            best = part;
            bestCovered = covered;
        }
    }
    return best;
}

int TileGeometry::keptSizeColumns(TileLayout layout, const std::vector<QSize>& sizes, double areaWidth)
{
    const int count = static_cast<int>(sizes.size());
    if (layout != TileLayout::Auto)
        return tableColumns(layout, count);
    if (count < 2)
        return 1;
    // Only the first row is measured. Widths 400, 500 and 300 in 1000: 902 fits, 1204 doesn't, so
    // 2 columns.
    double sum = sizes[0].width();
    for (int k = 1; k < count; ++k) {
        sum += gap + sizes[k].width();
        if (sum > areaWidth)
            return k;
    }
    return count;
}

std::vector<QPoint> TileGeometry::keptSizeCorners(const std::vector<QSize>& sizes, int columns,
                                                  std::size_t anchor, const QRect& anchorFrame)
{
    std::vector<QPoint> corners;
    if (sizes.empty())
        return corners;
    // At least one column, since the count divides below.
    columns = std::max(1, columns);
    const std::size_t cols = static_cast<std::size_t>(columns);
    const std::size_t rows = (sizes.size() + cols - 1) / cols;
    std::vector<double> columnWidth(cols, 0);
    std::vector<double> rowHeight(rows, 0);
    for (std::size_t j = 0; j < sizes.size(); ++j) {
        columnWidth[j % cols] = std::max<double>(columnWidth[j % cols], sizes[j].width());
        rowHeight[j / cols] = std::max<double>(rowHeight[j / cols], sizes[j].height());
    }
    // Offsets of each column's left edge and each row's top edge from the grid's corner.
    std::vector<double> columnStart(cols, 0);
    for (std::size_t c = 1; c < cols; ++c)
        columnStart[c] = columnStart[c - 1] + columnWidth[c - 1] + gap;
    std::vector<double> rowStart(rows, 0);
    for (std::size_t r = 1; r < rows; ++r)
        rowStart[r] = rowStart[r - 1] + rowHeight[r - 1] + gap;
    // An anchor past the end means the last preview; sizes isn't empty here.
    anchor = std::min(anchor, sizes.size() - 1);
    // Works back from the anchor to the grid's corner. With widths 400 and 500 in one row and
    // anchor 1 at x 900, the second column starts at 402, so the grid starts at 498 and the anchor
    // lands on 900 again. The size of anchorFrame plays no part.
    const double originX = anchorFrame.x() - columnStart[anchor % cols];
    const double originY = anchorFrame.y() - rowStart[anchor / cols];
    corners.reserve(sizes.size());
    for (std::size_t j = 0; j < sizes.size(); ++j)
        corners.emplace_back(rounded(originX + columnStart[j % cols]), rounded(originY + rowStart[j / cols]));
    return corners;
}

} // namespace lumbra
