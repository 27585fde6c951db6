/*
 * Makes monitor names in two steps: sanitized() turns a free-form name into a bounded, non-empty
 * one, and unique() then numbers it if it is taken. Both shorten through cut(), so neither leaves
 * half a surrogate pair.
 */
#include "platform/x11/MonitorNaming.h"

#include "model/ShownText.h"

#include <algorithm>

#include <QList>

namespace lumbra {

namespace {

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

} // namespace

QString MonitorNaming::cut(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    // With length 64 and an emoji in units 63 and 64, unit 63 is a high surrogate, so 63 units are
    // kept.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

QString MonitorNaming::sanitized(const QString& name, std::uint32_t serial)
{
    QString clean;
    for (const uint unit : name.toUcs4()) {
        const auto c = static_cast<char32_t>(unit);
        if (isControl(c))
            clean += QLatin1Char(' ');
        else
            clean += QString::fromUcs4(&c, 1);
    }
    // Every program that lists the monitors shows the name among others: a direction control would
    // reorder what stands around it. The display keeps the name as typed.
    clean = cut(ShownText::visible(clean).trimmed(), maxLength).trimmed();
    if (clean.isEmpty())
        return QStringLiteral("Virtual %1").arg(serial);
    return clean;
}

QString MonitorNaming::unique(const QString& base, const std::vector<QString>& taken)
{
    const auto isTaken = [&](const QString& name) {
        return std::find(taken.begin(), taken.end(), name) != taken.end();
    };
    if (!isTaken(base))
        return base;
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // The suffix counts towards the limit: " (2)" leaves 60 units for the base, " (10)" leaves
        // 59.
        const QString candidate = cut(base, maxLength - int(suffix.size())) + suffix;
        if (!isTaken(candidate))
            return candidate;
    }
}

} // namespace lumbra
