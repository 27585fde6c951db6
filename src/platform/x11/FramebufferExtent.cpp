#include "platform/x11/FramebufferExtent.h"

#include "platform/x11/FramebufferPlan.h"
#include "platform/x11/RandrScreen.h"

namespace lumbra {

bool FramebufferExtent::holdBefore(const std::vector<MonitorRecord>& records, const ScreenExtent& now)
{
    if (m_before)
        return false;
    m_before = original(records).value_or(now);
    return true;
}

std::optional<ScreenExtent> FramebufferExtent::original(const std::vector<MonitorRecord>& records) const
{
    const auto area = [](const ScreenExtent& e) { return qint64(e.pixels.width()) * e.pixels.height(); };
    std::optional<ScreenExtent> original = m_before;
    for (const MonitorRecord& r : records) {
        if (!r.screenBefore.pixels.isEmpty() && (!original || area(r.screenBefore) < area(*original)))
            original = r.screenBefore;
    }
    return original;
}

bool FramebufferExtent::growFor(const RandrState& state, const QRect& rect)
{
    const QSize grown = FramebufferPlan::grownFor(state.screenSize, rect);
    if (grown == state.screenSize)
        return true;
    return within(grown, state.maximumSize) && m_randr.setScreenSize(grown, before());
}

bool FramebufferExtent::growTo(const RandrState& state, QSize size)
{
    if (size == state.screenSize || !within(size, state.maximumSize))
        return false;
    m_randr.setScreenSize(size, before());
    return true;
}

void FramebufferExtent::shrink(const std::optional<ScreenExtent>& floor)
{
    if (!floor)
        return;
    const RandrState state = m_randr.state();
    std::vector<QRect> inUse = state.crtcAreas;
    for (const RandrState::Monitor& m : state.monitors)
        inUse.push_back(m.geometry);
    const QSize target =
        FramebufferPlan::shrunkFor(state.screenSize, inUse, floor->pixels, state.minimumSize);
    if (target != state.screenSize)
        m_randr.setScreenSize(target, *floor);
}

bool FramebufferExtent::within(QSize size, QSize limit)
{
    return size.width() <= limit.width() && size.height() <= limit.height();
}

} // namespace lumbra
