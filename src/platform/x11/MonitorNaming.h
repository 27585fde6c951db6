#pragma once

#include <cstdint>
#include <vector>

#include <QString>

namespace lumbra {

/// Turns a display's name into a name for its X monitor.
class MonitorNaming final {
public:
    /// Longest X name, in characters, suffix included.
    static constexpr int maxLength = 64;

    /// \a name with control characters as spaces and without direction controls (see ShownText),
    /// trimmed and cut to maxLength; "Virtual <serial>" when nothing is left.
    static QString sanitized(const QString& name, std::uint32_t serial);

    /// \a base when it is none of \a taken, else the first free "base (2)", "base (3)"... with the
    /// base shortened so that the result stays within maxLength. Names compare exactly, as the X
    /// server compares them.
    static QString unique(const QString& base, const std::vector<QString>& taken);

    /// The first \a length UTF-16 units of \a text, one fewer where that would split a surrogate pair.
    static QString cut(const QString& text, int length);
};

} // namespace lumbra
