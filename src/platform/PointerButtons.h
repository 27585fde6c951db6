#pragma once

namespace lumbra {

/// The state of the pointer's buttons as the display server sees it right now. While the window
/// manager moves or resizes a window it holds the pointer, and the toolkit's own record of the
/// buttons goes stale; this asks the server instead.
class PointerButtons {
public:
    virtual ~PointerButtons() = default;

    /// True while the left (first) button is held down.
    virtual bool leftButtonDown() = 0;
};

} // namespace lumbra
