#include "ui/ElidedLabel.h"

#include "model/ShownText.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace lumbra {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : ElidedLabel(text, true, parent) {}

ElidedLabel::ElidedLabel(const QString& text, bool typed, QWidget* parent)
    : QLabel(parent), m_fullText(text), m_typed(typed)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    updateShownText();
}

ElidedLabel* ElidedLabel::composed(const QString& text, QWidget* parent)
{
    return new ElidedLabel(text, false, parent);
}

void ElidedLabel::setFullText(const QString& text)
{
    if (text == m_fullText)
        return;
    m_fullText = text;
    updateGeometry();
    updateShownText();
}

void ElidedLabel::setNote(const QString& note)
{
    m_note = note;
    updateShownText();
}

QString ElidedLabel::shown(const QString& text, const QFontMetrics& metrics, int width)
{
    return ShownText::isolated(metrics.elidedText(ShownText::visible(text), Qt::ElideRight, qMax(0, width)));
}

QString ElidedLabel::visibleText() const
{
    return m_typed ? ShownText::visible(m_fullText) : m_fullText;
}

QSize ElidedLabel::minimumSizeHint() const
{
    // As narrow as "…": the row gives the text what is left, not the other way round.
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(visibleText()) + 1, QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateShownText();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A caption's smaller font or a bold name: the same room holds more or less of the text.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        updateShownText();
    }
}

void ElidedLabel::updateShownText()
{
    const QFontMetrics metrics(font());
    const QString visible = visibleText();
    // Until a layout has given it its room, the label has a size of nobody's choosing: whole, then.
    const bool placed = testAttribute(Qt::WA_Resized) && width() > 0;
    const int room = placed ? width() : metrics.horizontalAdvance(visible) + 1;
    setText(m_typed ? shown(m_fullText, metrics, room) : metrics.elidedText(visible, Qt::ElideRight, room));
    const bool cut = metrics.horizontalAdvance(visible) > room;
    const bool hidden = cut || visible != m_fullText;
    QStringList tip;
    if (hidden)
        tip << m_fullText;
    if (!m_note.isEmpty())
        tip << m_note;
    setToolTip(tip.join(u'\n'));
}

} // namespace lumbra
