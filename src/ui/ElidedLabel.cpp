#include "ui/ElidedLabel.h"

#include "model/ShownText.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace lumbra {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), m_fullText(text)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    updateShownText();
}

QString ElidedLabel::shown(const QString& text, const QFontMetrics& metrics, int width)
{
    return ShownText::isolated(metrics.elidedText(ShownText::visible(text), Qt::ElideRight, qMax(0, width)));
}

QSize ElidedLabel::minimumSizeHint() const
{
    // As narrow as "…": the row gives the name what is left, not the other way round.
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(ShownText::visible(m_fullText)) + 1, QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateShownText();
}

void ElidedLabel::updateShownText()
{
    const QFontMetrics metrics(font());
    const QString text = shown(m_fullText, metrics, width() > 0 ? width() : sizeHint().width());
    setText(text);
    const bool cut = metrics.horizontalAdvance(ShownText::visible(m_fullText)) > width() && width() > 0;
    setToolTip(cut || ShownText::visible(m_fullText) != m_fullText ? m_fullText : QString());
}

} // namespace lumbra
