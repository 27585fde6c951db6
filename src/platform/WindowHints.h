#pragma once

#include <QSize>
#include <QWindow>

namespace lumbra {

/// Hints to the window manager that the toolkit has no call for.
class WindowHints {
public:
    virtual ~WindowHints() = default;

    /// Asks the window manager to keep \a window's width to height at \a aspect while it resizes
    /// the window for the user. The toolkit rewrites its hints when the program itself changes the
    /// window's geometry or size limits, so this holds until then; call it as a resize begins.
    virtual void keepAspectRatio(const QWindow& window, QSize aspect) = 0;
};

} // namespace lumbra
