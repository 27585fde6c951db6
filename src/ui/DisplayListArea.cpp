#include "ui/DisplayListArea.h"

#include <QEvent>
#include <QScrollBar>

namespace lumbra {

DisplayListArea::DisplayListArea(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("displayList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The rows' own background, not the darker one of a viewport.
    setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(false);
}

QSize DisplayListArea::sizeHint() const
{
    // QScrollArea caps its hint at a few dozen lines of text; the list wants all of its rows.
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    QSize size = content->sizeHint();
    size.rwidth() += verticalScrollBar()->sizeHint().width();
    return size + QSize(2 * frameWidth(), 2 * frameWidth());
}

QSize DisplayListArea::minimumSizeHint() const
{
    const QWidget* content = widget();
    const int width = content ? content->minimumSizeHint().width() : 0;
    const int height =
        content ? std::min(content->sizeHint().height(), minimumListHeight) : minimumListHeight;
    return {width + verticalScrollBar()->sizeHint().width(), height};
}

bool DisplayListArea::eventFilter(QObject* watched, QEvent* event)
{
    // A row added or removed changes the hint, which the window's layout must hear of.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace lumbra
