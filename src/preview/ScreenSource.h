#pragma once

#include <vector>

#include <QRect>

namespace lumbra {

/// The screens a preview may be placed on, in desktop coordinates (origin at the top-left of the
/// virtual desktop, y growing downwards).
class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    /// The area of each screen that windows may use (without panels), the primary screen first;
    /// empty when there is no screen.
    virtual std::vector<QRect> availableGeometries() const = 0;
};

} // namespace lumbra
