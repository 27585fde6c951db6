#pragma once

#include <vector>

#include <QRect>
#include <QSize>

namespace lumbra {

/// Works out the X screen (framebuffer) size that the monitors on it need.
class FramebufferPlan final {
public:
    /// \a current, enlarged where needed so that \a rect lies inside it.
    static QSize grownFor(QSize current, const QRect& rect);

    /// \a current, reduced to what \a inUse needs but never below \a floor nor \a minimum,
    /// and never larger than \a current.
    static QSize shrunkFor(QSize current, const std::vector<QRect>& inUse, QSize floor, QSize minimum);
};

} // namespace lumbra
