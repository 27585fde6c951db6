/*
 * A word-wrapping plain-text label whose dimmed look comes from a static helper that other labels
 * can use too.
 */
#include "ui/CaptionLabel.h"

namespace lumbra {

CaptionLabel::CaptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    applyLook(*this);
}

void CaptionLabel::applyLook(QLabel& label)
{
    QFont caption = label.font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    label.setFont(caption);
    label.setForegroundRole(QPalette::PlaceholderText);
}

void CaptionLabel::showAsProblem()
{
    // The caption look draws with the placeholder role, so the role must change for the red set on
    // WindowText to show.
    setForegroundRole(QPalette::WindowText);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, QColor(215, 0, 21));
    setPalette(red);
}

} // namespace lumbra
