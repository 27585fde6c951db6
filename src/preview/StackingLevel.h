#pragma once

namespace lumbra {

/// Where a preview window stands among the desktop's windows.
enum class StackingLevel {
    /// An ordinary window.
    Normal,
    /// Kept above ordinary windows ("Keep on Top").
    KeptOnTop,
    /// Covering a whole screen, above everything.
    FullScreen,
};

} // namespace lumbra
