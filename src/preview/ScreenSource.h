#pragma once

#include <functional>
#include <vector>

#include <QRect>

class QScreen;

namespace lumbra {

/// The screens a preview may be placed on, in desktop coordinates (origin at the top-left of the
/// virtual desktop, y growing downwards): those a person sees.
class ScreenSource {
public:
    /// Whether a person sees \a screen. The program's own virtual displays are screens to Qt, but
    /// nobody looks at them, so a window left only there is lost to the user.
    using SeenFilter = std::function<bool(const QScreen& screen)>;

    virtual ~ScreenSource() = default;

    /// The area of each screen a person sees that windows may use (without panels), the primary
    /// screen first when it is one of them; every screen when none passes the filter; empty when
    /// there is no screen.
    virtual std::vector<QRect> availableGeometries() const = 0;

    /// Sets the filter availableGeometries() applies; unset, every screen counts.
    virtual void setSeenFilter(SeenFilter filter) = 0;
};

} // namespace lumbra
