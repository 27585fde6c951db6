/*
 * Strips characters from user text and wraps what is left in isolate marks, so its direction stays
 * inside it. Both kinds of stripping go through filtered() and differ only in the predicate they
 * pass. The order matters: strip, then cut, then isolate, because stripping last would remove the
 * wrapping marks as well.
 */
#include "model/ShownText.h"

namespace lumbra {

namespace {

// First-strong isolate and pop directional isolate.
constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

// The embeddings and overrides (U+202A–U+202E) and the isolates (U+2066–U+2069): an isolate
// around the text does not neutralise them in every renderer.
bool isDirectionControl(char16_t u)
{
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool needsIsolation(const QString& text)
{
    for (const QChar c : text) {
        const QChar::Direction direction = c.direction();
        if (direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN ||
            isDirectionControl(c.unicode()))
            return true;
    }
    return false;
}

template <typename Keep> QString filtered(const QString& text, Keep keep)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (keep(c))
            out += c;
    }
    return out;
}

} // namespace

QString ShownText::visible(const QString& text)
{
    return filtered(text, [](QChar c) {
        return c.category() != QChar::Other_Control && !isDirectionControl(c.unicode());
    });
}

QString ShownText::isolated(const QString& text)
{
    return QChar(firstStrongIsolate) + text + QChar(popDirectionalIsolate);
}

QString ShownText::safe(const QString& text, qsizetype maximumLength)
{
    QString clean = visible(text);
    if (maximumLength >= 0 && clean.size() > maximumLength) {
        // With a maximum of 5, a text of six or more UTF-16 units keeps 5 and gains the ellipsis;
        // when the fifth is a high surrogate, only 4 are kept.
        qsizetype cut = maximumLength;
        // Never half a character.
        if (cut > 0 && clean.at(cut - 1).isHighSurrogate())
            --cut;
        clean = clean.left(cut) + QStringLiteral("…");
    }
    return isolated(clean);
}

QString ShownText::isolatedWhereNeeded(const QString& text)
{
    const QString clean = visible(text);
    // Tests the raw text, since clean has already lost the direction controls that also call for
    // isolation: "a" followed by U+202E comes back as an isolated "a".
    return needsIsolation(text) ? isolated(clean) : clean;
}

QString ShownText::withoutControlCharacters(const QString& text)
{
    return filtered(text, [](QChar c) { return c.category() != QChar::Other_Control; });
}

} // namespace lumbra
