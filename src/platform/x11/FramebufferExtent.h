#pragma once

#include "platform/x11/MonitorRecord.h"
#include "platform/x11/RandrState.h"
#include "platform/x11/ScreenExtent.h"

#include <optional>
#include <vector>

#include <QRect>
#include <QSize>

namespace lumbra {

class RandrScreen;

/// The size of the X screen while this process's displays need it: grown for each display, shrunk
/// back as they go, never below the screen from before any Lumbra display. Every size set is given
/// that screen's density, so the screen gets back its exact millimetres when it returns to it.
class FramebufferExtent final {
public:
    explicit FramebufferExtent(RandrScreen& randr) : m_randr(randr) {}

    FramebufferExtent(const FramebufferExtent&) = delete;
    FramebufferExtent& operator=(const FramebufferExtent&) = delete;

    /// Takes the screen from before Lumbra's displays (the smallest recorded, else \a now) when none
    /// is held; true when it was taken by this call.
    bool holdBefore(const std::vector<MonitorRecord>& records, const ScreenExtent& now);
    /// Lets go of the screen from before, once no display is held.
    void forget() { m_before.reset(); }
    /// The screen from before, empty when none is held.
    ScreenExtent before() const { return m_before.value_or(ScreenExtent()); }

    /// Each process records the screen it found; the smallest is from before any Lumbra display.
    std::optional<ScreenExtent> original(const std::vector<MonitorRecord>& records) const;

    /// Grows the screen of \a state so that \a rect lies inside it; false when it cannot.
    bool growFor(const RandrState& state, const QRect& rect);
    /// Grows the screen of \a state to \a size when that is larger and allowed; true when it asked.
    bool growTo(const RandrState& state, QSize size);
    /// Shrinks the screen to what its CRTCs and monitors use, never below \a floor; without a
    /// floor the screen's size is not ours to change.
    void shrink(const std::optional<ScreenExtent>& floor);

    static bool within(QSize size, QSize limit);

private:
    RandrScreen& m_randr;
    std::optional<ScreenExtent> m_before;
};

} // namespace lumbra
