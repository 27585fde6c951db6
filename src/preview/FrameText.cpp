/*
 * Turns a window frame into one line of text and back, for keeping in the settings. format writes
 * each number so that parse reads the same double again, and parse takes the whole text or
 * nothing.
 */
#include "preview/FrameText.h"

#include <cmath>

#include <QLocale>
#include <QRegularExpression>

namespace lumbra {

namespace {

QString number(qreal value)
{
    // -0 would read back the same but looks odd in a settings file.
    return QString::number(value == 0 ? 0.0 : value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString FrameText::format(const QRectF& frame)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(frame.x()), number(frame.y()), number(frame.width()), number(frame.height()));
}

std::optional<QRectF> FrameText::parse(const QString& text)
{
    static const QString numberPattern =
        QStringLiteral(R"(\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*)");
    // The one arg() fills both %1 places, here and again in the full pattern, so that has four
    // capturing groups in the order x, y, width, height.
    static const QString pairPattern = QStringLiteral(R"(\s*\{%1,%1\}\s*)").arg(numberPattern);
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\s*\{%1,%1\}\s*)").arg(pairPattern)));

    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = QLocale::c().toDouble(match.captured(i + 1), &ok);
        // An exponent can still overflow: 1e999 matches the pattern and is refused here.
        if (!ok || !std::isfinite(values[i]))
            return std::nullopt;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

} // namespace lumbra
