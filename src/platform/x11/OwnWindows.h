#pragma once

#include <QRegion>

namespace lumbra {

/// Where this process's windows are on screen: its visible top-level windows with their frames,
/// in the X server's pixels.
class OwnWindows final {
public:
    /// Empty without a QGuiApplication.
    static QRegion nativeArea();
};

} // namespace lumbra
