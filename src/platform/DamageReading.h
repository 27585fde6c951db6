#pragma once

#include <optional>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

namespace lumbra {

/// Reads the damage a compositor sent with a frame into the frame's own pixels. A producer at the
/// layout's corner, or one that gives damage in the frame's pixels, reads at 0,0. mutter 48 gives a
/// virtual monitor's changed parts in desktop coordinates (the monitor's place in the layout
/// added), where a frame's own coordinates are also possible: a stream's rectangles tell which
/// they are once they fit only one reading, and that reading is kept. Whatever cannot be read for
/// sure counts as the whole frame changed, so a wrong or stale place costs time, never a picture.
class DamageReading final {
public:
    /// Where the monitor is in the compositor's layout; nothing when that is not known, and then no
    /// damage is trusted. A new place is learnt afresh: what was read while the old one was held may
    /// have been read wrongly.
    void setOrigin(std::optional<QPoint> origin);
    std::optional<QPoint> origin() const { return m_origin; }

    /// The parts of a frame of \a frameSize that \a sent (as the producer gave them, none empty)
    /// says changed, in the frame's pixels; nothing when the whole frame is to be taken as changed.
    /// An empty list: nothing changed.
    std::optional<std::vector<QRect>> changed(const std::vector<QRect>& sent, QSize frameSize);

private:
    enum class Space { Unknown, Frame, Desktop };

    std::optional<QPoint> m_origin;
    Space m_space = Space::Unknown;
};

} // namespace lumbra
