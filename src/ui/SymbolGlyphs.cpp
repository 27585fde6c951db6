#include "ui/SymbolGlyphs.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QRect>

namespace lumbra::glyphs {

namespace {

/// One pixel up to 31 pixels, then a pixel more for every 16, as hand-drawn icon sets do.
int lineWidth(int side)
{
    return std::max(1, side / 16);
}

/// A length of the 16-unit design grid in device pixels.
int grid(int side, double units)
{
    return qRound(units * side / 16.0);
}

void clear(QPainter& painter, const QRect& rect)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(rect, Qt::black);
    painter.restore();
}

/// A frame `width` pixels wide along the inside of \a rect; what was under its inside is
/// cleared, so the frame hides what lies behind it.
void frame(QPainter& painter, const QRect& rect, int width)
{
    painter.fillRect(rect, painter.brush());
    clear(painter, rect.adjusted(width, width, -width, -width));
}

/// The largest length of `count` equal cells separated by `gap` that fits in `length`.
int cellLength(int length, int count, int gap)
{
    return std::max(1, (length - (count - 1) * gap) / count);
}

/// A width of at least \a minimum that centres on \a outer with whole pixels on both sides.
int centredWidth(int minimum, int outer)
{
    return (outer - minimum) % 2 == 0 ? minimum : minimum + 1;
}

} // namespace

void twoDisplays(QPainter& painter, int side)
{
    const int line = lineWidth(side);
    const QRect back(grid(side, 5), grid(side, 1), grid(side, 11), grid(side, 8));
    const QRect front(0, grid(side, 5), grid(side, 11), grid(side, 8));
    frame(painter, back, line);
    // A gap of one line around the front display keeps the two outlines apart.
    clear(painter, front.adjusted(0, -line, line, 0));
    frame(painter, front, line);

    const int standTop = front.bottom() + 1;
    const int baseTop = standTop + std::max(1, grid(side, 1));
    const int neckWidth = centredWidth(line, front.width());
    const int baseWidth = centredWidth(grid(side, 7), front.width());
    painter.fillRect(front.left() + (front.width() - neckWidth) / 2, standTop, neckWidth, baseTop - standTop,
                     painter.brush());
    painter.fillRect(front.left() + (front.width() - baseWidth) / 2, baseTop, baseWidth, line,
                     painter.brush());
}

void pencil(QPainter& painter, int side)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 16.0, side / 16.0);
    // Drawn along the x axis, then turned so that the point is at the bottom left.
    painter.translate(8, 8);
    painter.rotate(-45);
    const double half = 2.1;
    QPainterPath body;
    body.moveTo(-9.6, 0);
    body.lineTo(-5.4, -half);
    body.lineTo(5.0, -half);
    body.lineTo(5.0, half);
    body.lineTo(-5.4, half);
    body.closeSubpath();
    painter.drawPath(body);
    // A notch where the sharpened end begins tells the point from the shaft.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawRect(QRectF(-5.4, -half - 0.5, 1.1, 2 * half + 1));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawRoundedRect(QRectF(6.2, -half, 3.2, 2 * half), 0.9, 0.9);
    painter.restore();
}

void trash(QPainter& painter, int side)
{
    const int line = lineWidth(side);
    frame(painter, QRect(grid(side, 6), grid(side, 1), grid(side, 4), grid(side, 3)), line);
    painter.fillRect(grid(side, 1), grid(side, 3), grid(side, 14), line, painter.brush());
    const QRect can(grid(side, 3), grid(side, 5), grid(side, 10), grid(side, 10));
    frame(painter, can, line);
    // Two ribs, each as far from its side as from the other rib.
    const int ribTop = can.top() + 2 * line;
    const int ribHeight = can.height() - 4 * line;
    const int spacing = (can.width() - 3 * line) / 3;
    painter.fillRect(can.left() + spacing + line, ribTop, line, ribHeight, painter.brush());
    painter.fillRect(can.right() + 1 - spacing - 2 * line, ribTop, line, ribHeight, painter.brush());
}

void warningTriangle(QPainter& painter, int side)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 16.0, side / 16.0);
    QPainterPath triangle;
    triangle.moveTo(8, 1.2);
    triangle.lineTo(15.3, 14.3);
    triangle.lineTo(0.7, 14.3);
    triangle.closeSubpath();
    // A round-joined outline of the fill's own colour softens the corners.
    painter.setPen(QPen(painter.brush().color(), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(triangle);
    painter.setPen(Qt::NoPen);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawRoundedRect(QRectF(7, 5, 2, 5), 0.35, 0.35);
    painter.drawRoundedRect(QRectF(7, 11, 2, 2), 0.35, 0.35);
    painter.restore();
}

void splitRectangle(QPainter& painter, int side, int columns, int rows)
{
    const int line = lineWidth(side);
    // The panes share the dividers, so the whole rectangle is filled and each pane cleared.
    const int paneWidth = cellLength(side - 2 * line, columns, line);
    const int paneHeight = cellLength(side * 13 / 16 - 2 * line, rows, line);
    const int width = columns * paneWidth + (columns + 1) * line;
    const int height = rows * paneHeight + (rows + 1) * line;
    const QRect outline((side - width) / 2, (side - height) / 2, width, height);
    painter.fillRect(outline, painter.brush());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            clear(painter, QRect(outline.left() + line + column * (paneWidth + line),
                                 outline.top() + line + row * (paneHeight + line), paneWidth, paneHeight));
    }
}

void squareGrid(QPainter& painter, int side, int columns, int rows, bool filled)
{
    const int line = lineWidth(side);
    // Outlined cells need a wider gap, or neighbouring outlines read as one double line.
    const int gap = filled ? line : line + 1;
    const int cell = std::min(cellLength(side, columns, gap), cellLength(side, rows, gap));
    const int width = columns * cell + (columns - 1) * gap;
    const int height = rows * cell + (rows - 1) * gap;
    const int left = (side - width) / 2;
    const int top = (side - height) / 2;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QRect rect(left + column * (cell + gap), top + row * (cell + gap), cell, cell);
            if (filled)
                painter.fillRect(rect, painter.brush());
            else
                frame(painter, rect, line);
        }
    }
}

} // namespace lumbra::glyphs
