#pragma once

#include <QPoint>
#include <QRect>
#include <QSizeF>

namespace lumbra {

/// The frame of a window resized by its edges while keeping an aspect ratio. The edges that are
/// not dragged stay where they were. A drag of the top or bottom edge alone sets the height and the
/// width follows; any other drag sets the width and the height follows.
class EdgeResize final {
public:
    /// \a start with \a edges moved by \a delta, then held to \a aspect (width to height).
    static QRect dragged(const QRect& start, Qt::Edges edges, QPoint delta, const QSizeF& aspect);
    /// \a frame held to \a aspect, keeping the edges opposite to \a edges in place. An empty
    /// aspect leaves the frame as it is.
    static QRect fitted(const QRect& frame, Qt::Edges edges, const QSizeF& aspect);
};

} // namespace lumbra
