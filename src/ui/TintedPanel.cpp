/*
 * Paints a translucent background with corners of radius 8.
 */
#include "ui/TintedPanel.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace lumbra {

void TintedPanel::paint(QWidget* widget, QColor colour, qreal opacity)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // Replaces the alpha the colour came with; the parameter is a copy, so the caller's colour is
    // unchanged.
    colour.setAlphaF(opacity);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), 8, 8);
    painter.fillPath(path, colour);
}

} // namespace lumbra
