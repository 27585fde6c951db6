#pragma once

#include <optional>

namespace lumbra {

/// Which of two opposite edges a resize keeps in place: the one that moved less.
class KeptEdge final {
public:
    /// For edges that went from (\a lowStart, \a highStart) to (\a lowEnd, \a highEnd): whether the
    /// high one (right or bottom) is kept; nothing when both moved alike, which says nothing.
    static std::optional<bool> highKept(int lowStart, int highStart, int lowEnd, int highEnd);
};

} // namespace lumbra
