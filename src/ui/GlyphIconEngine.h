#pragma once

#include <optional>

#include <QColor>
#include <QIconEngine>

class QColor;
class QImage;
class QPainter;

namespace lumbra {

/// Paints a monochrome glyph (see SymbolGlyphs.h) on a transparent square of `side` pixels.
using GlyphPainter = void (*)(QPainter& painter, int side);

/// An icon drawn in code at whatever size is asked for, in the application palette's text
/// colour at the time it is drawn, so that it suits light and dark themes alike, or in a colour
/// of its own where it is enabled.
class GlyphIconEngine final : public QIconEngine {
public:
    explicit GlyphIconEngine(GlyphPainter painter, std::optional<QColor> colour = std::nullopt);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QString key() const override;
    QIconEngine* clone() const override;

    /// The colour a glyph without one of its own is drawn in for \a mode.
    static QColor color(QIcon::Mode mode);

private:
    /// The glyph centred on a transparent image of \a size device pixels.
    QImage render(const QSize& size, QIcon::Mode mode) const;

    GlyphPainter m_painter;
    std::optional<QColor> m_colour;
};

} // namespace lumbra
