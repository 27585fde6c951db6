#include "platform/x11/OutputMonitor.h"

#include "platform/x11/RandrScreen.h"

namespace lumbra {

namespace {

bool isPrimary(const RandrState& state, const OutputUse& use)
{
    return state.primaryOutput != 0 && state.primaryOutput == use.output;
}

} // namespace

bool OutputMonitor::set(const RandrState& state, const HeldMonitor& monitor)
{
    const OutputUse& use = *monitor.output;
    return m_randr.setMonitor(monitor.atom, monitor.geometry, monitor.widthMM, monitor.heightMM, use.output,
                              isPrimary(state, use));
}

bool OutputMonitor::reset(const RandrState& state, const HeldMonitor& before, const HeldMonitor& updated)
{
    // The server refuses a monitor the name of one it has: the old one goes first, under the
    // caller's grab, so that no client sees the automatic monitor in between.
    m_randr.deleteMonitor(before.atom);
    if (set(state, updated))
        return true;
    set(state, before);
    return false;
}

void OutputMonitor::follow(const RandrState& state, const HeldMonitor& monitor)
{
    const RandrState::Monitor* listed = state.monitor(monitor.atom);
    if (!listed || listed->outputs != std::vector<std::uint32_t>{monitor.output->output})
        return;
    if (listed->geometry == monitor.geometry && listed->primary == isPrimary(state, *monitor.output) &&
        listed->widthMM == monitor.widthMM && listed->heightMM == monitor.heightMM)
        return;
    reset(state, monitor, monitor);
}

void OutputMonitor::remove(const RandrState& state, const MonitorRecord& record)
{
    if (isAsRecorded(state, record))
        m_randr.deleteMonitor(record.atom);
}

bool OutputMonitor::isAsRecorded(const RandrState& state, const MonitorRecord& record)
{
    // Its place follows the output, which the user may have moved since the record was written;
    // the name, the output and the size are what the display gave it.
    const RandrState::Monitor* m = state.monitor(record.atom);
    return m && !m->automatic && m->name == record.name &&
           m->outputs == std::vector<std::uint32_t>{record.output->output} && m->widthMM == record.widthMM &&
           m->heightMM == record.heightMM;
}

} // namespace lumbra
