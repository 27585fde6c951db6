/*
 * Scales a size down to fit a box while keeping its aspect.
 */
#include "platform/OutputSize.h"

#include <algorithm>
#include <cmath>

namespace lumbra {

QSize OutputSize::fit(QSize source, QSize wanted)
{
    if (source.isEmpty())
        return {};
    if (wanted.isEmpty())
        return source;
    // The 1.0 rules out enlarging. 1920x1080 into 800x800 takes min(1, 0.417, 0.741) and gives
    // 800x450.
    const double scale =
        std::min({1.0, double(wanted.width()) / source.width(), double(wanted.height()) / source.height()});
    // Without the lower bound a thin source would lose a side: 4000x1 into 100x100 would round to
    // 100x0.
    return QSize(std::max(1, int(std::lround(source.width() * scale))),
                 std::max(1, int(std::lround(source.height() * scale))));
}

} // namespace lumbra
