/*
 * Paints an icon centred in a widget of fixed size, in its disabled look when the widget is
 * disabled; the current style is asked for the side at each size request.
 */
#include "ui/IconLabel.h"

#include <utility>

#include <QPainter>
#include <QStyle>

namespace lumbra {

IconLabel::IconLabel(QIcon icon, QWidget* parent) : QWidget(parent), m_icon(std::move(icon))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize IconLabel::sizeHint() const
{
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    return {side, side};
}

void IconLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_icon.paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

} // namespace lumbra
