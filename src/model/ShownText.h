#pragma once

#include <QString>

namespace lumbra {

/// Text the user typed (a display's name), made safe to show among the program's own texts: the
/// control characters (a NUL would cut it) and explicit direction controls left out, and the rest
/// isolated, so its direction cannot reorder what stands around it.
class ShownText final {
public:
    /// \a text without control characters and explicit direction controls.
    static QString visible(const QString& text);
    /// \a text wrapped in a first-strong isolate; its direction stays inside.
    static QString isolated(const QString& text);
    /// visible() of \a text, isolated(); cut with "…" after \a maximumLength characters when that
    /// is not negative.
    static QString safe(const QString& text, qsizetype maximumLength = -1);
    /// visible() of \a text, isolated only when its direction could reorder what follows it: it
    /// holds right-to-left letters or digits, or held direction controls. A plain name stays exactly
    /// as typed, so window rules and scripts can match a title by it.
    static QString isolatedWhereNeeded(const QString& text);
    /// \a text without control characters (category Cc), the rest exactly as typed: what a name
    /// field keeps of its input.
    static QString withoutControlCharacters(const QString& text);
};

} // namespace lumbra
