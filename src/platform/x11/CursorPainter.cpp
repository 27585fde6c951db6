#include "platform/x11/CursorPainter.h"

#include <QImage>
#include <QPainter>

namespace lumbra {

void CursorPainter::paint(const xcb_xfixes_get_cursor_image_reply_t& cursor, const QRect& monitor,
                          std::uint8_t* bits, QSize size)
{
    if (!monitor.contains(cursor.x, cursor.y) || cursor.width == 0 || cursor.height == 0 || size.isEmpty())
        return;
    // XFixes sends premultiplied ARGB in 32-bit words, which is Qt's layout on this machine.
    const auto* pixels = reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(&cursor));
    const QImage image(pixels, cursor.width, cursor.height, cursor.width * 4,
                       QImage::Format_ARGB32_Premultiplied);
    const double sx = double(size.width()) / monitor.width();
    const double sy = double(size.height()) / monitor.height();
    const QRectF target((cursor.x - cursor.xhot - monitor.x()) * sx,
                        (cursor.y - cursor.yhot - monitor.y()) * sy, cursor.width * sx, cursor.height * sy);
    // A canvas of its own over the memory: painting on the surface's image would copy it if
    // anyone kept a copy of that image.
    QImage canvas(bits, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

} // namespace lumbra
