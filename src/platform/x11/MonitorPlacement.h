#pragma once

#include <optional>
#include <vector>

#include <QRect>
#include <QSize>

namespace lumbra {

/// Finds free framebuffer space for a new monitor beside the ones already there.
class MonitorPlacement final {
public:
    /// The rectangle for a monitor of \a size: right of the monitors on the first row (y = 0),
    /// else on the first further row (starting at a monitor's bottom edge, top to bottom) that
    /// has room, within a screen of at most \a maxScreen. Overlaps none of \a occupied; nothing
    /// when no row has room.
    static std::optional<QRect> place(QSize size, const std::vector<QRect>& occupied, QSize maxScreen);

    /// True when \a rect lies inside a screen of at most \a maxScreen and overlaps none of \a occupied.
    static bool fits(const QRect& rect, const std::vector<QRect>& occupied, QSize maxScreen);

    /// \a wanted where it is when it fits there (a display keeps its place on a change of size),
    /// else placed anew at its size.
    static std::optional<QRect> keptOrPlaced(const QRect& wanted, const std::vector<QRect>& occupied,
                                             QSize maxScreen);
};

} // namespace lumbra
