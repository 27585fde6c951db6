/*
 * Draws a glyph into a fresh transparent image each time it is asked to paint or to make a pixmap,
 * so nothing is cached here and a palette change shows at the next drawing. Both paths meet in
 * render(), which picks the brush colour and hands the glyph painter a centred square.
 */
#include "ui/GlyphIconEngine.h"

#include <algorithm>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace lumbra {

GlyphIconEngine::GlyphIconEngine(GlyphPainter painter, std::optional<QColor> colour)
    : m_painter(painter), m_colour(std::move(colour))
{}

void GlyphIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State)
{
    // The glyph clears pixels as it draws, so it gets an image of its own, at the target's
    // resolution, rather than the caller's painter.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A 16 × 16 rectangle at ratio 2 is rendered as 32 × 32 pixels, then drawn back into the same
    // 16 × 16 rectangle.
    QImage image = render((QSizeF(rect.size()) * ratio).toSize(), mode);
    image.setDevicePixelRatio(ratio);
    painter->drawImage(rect, image);
}

QPixmap GlyphIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State)
{
    return QPixmap::fromImage(render(size, mode));
}

QPixmap GlyphIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // QIcon asks in device pixels and sets the ratio on the result itself.
    Q_UNUSED(scale);
    return pixmap(size, mode, state);
}

QString GlyphIconEngine::key() const
{
    return QStringLiteral("lumbra-glyph");
}

QIconEngine* GlyphIconEngine::clone() const
{
    return new GlyphIconEngine(m_painter, m_colour);
}

QColor GlyphIconEngine::color(QIcon::Mode mode)
{
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
    case QIcon::Disabled:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    case QIcon::Selected:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case QIcon::Normal:
    case QIcon::Active:
        break;
    }
    return palette.color(QPalette::Active, QPalette::WindowText);
}

QImage GlyphIconEngine::render(const QSize& size, QIcon::Mode mode) const
{
    // A null image cannot be painted on, so an empty size ends here and yields a null image.
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const int side = std::min(size.width(), size.height());
    QPainter painter(&image);
    // In a 40 × 24 image the side is 24 and the origin moves to (8, 0).
    painter.translate((size.width() - side) / 2, (size.height() - side) / 2);
    painter.setPen(Qt::NoPen);
    // Disabled and selected icons drop their own colour for the palette's text colour of that
    // state.
    const bool ownColour = m_colour && (mode == QIcon::Normal || mode == QIcon::Active);
    painter.setBrush(ownColour ? *m_colour : color(mode));
    m_painter(painter, side);
    return image;
}

} // namespace lumbra
