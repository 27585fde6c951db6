#include "ui/ElidedLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace lumbra {

namespace {

// First-strong isolate and pop directional isolate: the name's direction stays inside them.
constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

// Control characters (a NUL would cut the text) and the explicit direction controls, which an
// isolate does not neutralise in every renderer.
bool isHidden(QChar c)
{
    const char16_t u = c.unicode();
    return c.category() == QChar::Other_Control || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

QString visible(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!isHidden(c))
            out += c;
    }
    return out;
}

} // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), m_fullText(text)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    updateShownText();
}

QString ElidedLabel::shown(const QString& text, const QFontMetrics& metrics, int width)
{
    const QString elided = metrics.elidedText(visible(text), Qt::ElideRight, qMax(0, width));
    return QChar(firstStrongIsolate) + elided + QChar(popDirectionalIsolate);
}

QString ElidedLabel::isolated(const QString& text, qsizetype maximumLength)
{
    QString clean = visible(text);
    if (maximumLength >= 0 && clean.size() > maximumLength) {
        qsizetype cut = maximumLength;
        if (cut > 0 && clean.at(cut - 1).isHighSurrogate())
            --cut;
        clean = clean.left(cut) + QStringLiteral("…");
    }
    return QChar(firstStrongIsolate) + clean + QChar(popDirectionalIsolate);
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
    return QSize(metrics.horizontalAdvance(visible(m_fullText)) + 1, QLabel::sizeHint().height());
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
    const bool cut = metrics.horizontalAdvance(visible(m_fullText)) > width() && width() > 0;
    setToolTip(cut || visible(m_fullText) != m_fullText ? m_fullText : QString());
}

} // namespace lumbra
