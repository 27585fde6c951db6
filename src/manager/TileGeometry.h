#pragma once

#include "model/TileLayout.h"

#include <cstddef>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace lumbra {

/// Where tiled previews go, worked out without any window. Rectangles are in desktop
/// coordinates (y growing downwards); rows fill from the top, left to right.
class TileGeometry final {
public:
    /// Inset of the tiling area from the screen's usable area, on every side.
    static constexpr int areaInset = 8;
    /// Space between neighbouring previews, across and down.
    static constexpr double gap = 2;

    /// The area previews are tiled in on a screen whose usable area is \a available.
    static QRectF tilingArea(const QRect& available);

    /// Columns of the fitted grid for previews of the given height-to-width \a ratios.
    /// Auto picks the count under which the previews, each fitted alone into a cell, cover the
    /// most area; of equal scores the fewer columns win.
    static int fittedColumns(TileLayout layout, const std::vector<double>& ratios, const QRectF& area);

    /// The fitted frames, one per ratio: cells of one common size, as large as the tallest shape
    /// allows, the block centred in \a area and each preview centred in its cell; every number
    /// rounded, halves away from zero.
    static std::vector<QRect> fittedFrames(TileLayout layout, const std::vector<double>& ratios,
                                           const QRectF& area);

    /// The smallest width a fitted preview may have in the part of \a area beside a kept-free area.
    static constexpr double minimumBesideWidth = 160;
    /// The part of \a area left, right, above or below \a keptFree (with a gap) in which the fitted
    /// previews come out largest; all of \a area when \a keptFree does not meet it, or when in
    /// every part some preview would be narrower than minimumBesideWidth (the screen has no
    /// room, so the previews may cover it).
    static QRectF areaBeside(TileLayout layout, const std::vector<double>& ratios, const QRectF& area,
                             const QRect& keptFree);

    /// Columns when sizes are kept: for auto, as many leading previews as fit side by side with
    /// their gaps in \a areaWidth, at least one.
    static int keptSizeColumns(TileLayout layout, const std::vector<QSize>& sizes, double areaWidth);

    /// The top-left corners when sizes are kept: a grid of columns as wide as their widest
    /// preview and rows as high as their highest, placed so that the preview at \a anchor keeps
    /// the top-left corner of \a anchorFrame.
    static std::vector<QPoint> keptSizeCorners(const std::vector<QSize>& sizes, int columns,
                                               std::size_t anchor, const QRect& anchorFrame);

private:
    static int tableColumns(TileLayout layout, int count);
};

} // namespace lumbra
