/*
 * Compares how far two opposite edges moved, ignoring direction; from (0, 100) to (10, 100) the
 * high edge is kept.
 */
#include "preview/KeptEdge.h"

#include <cstdlib>

namespace lumbra {

std::optional<bool> KeptEdge::highKept(int lowStart, int highStart, int lowEnd, int highEnd)
{
    const int low = std::abs(lowEnd - lowStart);
    const int high = std::abs(highEnd - highStart);
    if (low == high)
        return std::nullopt;
    return low > high;
}

} // namespace lumbra
