#include "ui/CaptionLabel.h"

namespace lumbra {

CaptionLabel::CaptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    setFont(caption);
    setForegroundRole(QPalette::PlaceholderText);
}

void CaptionLabel::showAsProblem()
{
    setForegroundRole(QPalette::WindowText);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, QColor(215, 0, 21));
    setPalette(red);
}

} // namespace lumbra
