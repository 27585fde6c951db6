#pragma once

#include <vector>

#include <QRect>

namespace lumbra {

/// Where a preview's frame goes so that a person sees it: a frame mostly off every screen (less
/// than half of it on one) counts as lost and goes near the first screen's top-left corner.
class ScreenFit final {
public:
    /// How far inside the first screen's top-left corner a lost frame goes.
    static constexpr int cornerInset = 40;

    /// Whether less than half of \a frame lies on \a screens.
    static bool mostlyOff(const QRect& frame, const std::vector<QRect>& screens);
    /// \a frame where it is, unless it is mostly off every screen: then, same size, at
    /// cornerInset inside the first screen's top-left. \a frame itself without screens.
    static QRect rescued(const QRect& frame, const std::vector<QRect>& screens);
    /// rescued(), and a frame partly off the screen it is mostly on moved wholly inside it (to its
    /// top-left edges where it is larger).
    static QRect inside(const QRect& frame, const std::vector<QRect>& screens);
};

} // namespace lumbra
