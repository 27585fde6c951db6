#pragma once

#include <cstdint>

#include <QRect>
#include <QSize>

#include <xcb/xfixes.h>

namespace lumbra {

/// Draws the pointer's cursor, as XFixes describes it, onto a scaled picture of one monitor.
class CursorPainter final {
public:
    /// Paints \a cursor onto the picture of \a monitor at \a bits (32-bit pixels, \a size) when
    /// the pointer is over the monitor, scaled as the picture is.
    static void paint(const xcb_xfixes_get_cursor_image_reply_t& cursor, const QRect& monitor,
                      std::uint8_t* bits, QSize size);
};

} // namespace lumbra
