#include "platform/FramePacer.h"

namespace lumbra {

void FramePacer::consume(Clock::time_point now)
{
    if (m_started && now < m_nextDue + m_interval && now + m_slack >= m_nextDue) {
        m_nextDue += m_interval;
        return;
    }
    // The first frame, or a whole slot went by without one: the schedule starts here.
    m_started = true;
    m_nextDue = now + m_interval;
}

} // namespace lumbra
