/*
 * Runs a change as steps that each queue their own undo closure, so leaving early at any point
 * restores what was found. The constructor keeps the starting state, records and screen size; the
 * closures work from these copies and the destructor runs them newest first unless commit() came
 * before. Steps report through a bool, and fail() keeps the reason.
 */
#include "platform/x11/ReversibleChange.h"

#include "platform/x11/FramebufferExtent.h"
#include "platform/x11/FramebufferPlan.h"
#include "platform/x11/MonitorRegistry.h"
#include "platform/x11/RandrScreen.h"

#include <algorithm>

namespace lumbra {

// The millimetres come from the last report \a randr read, so \a state has to be its latest for
// the two sizes to match.
ReversibleChange::ReversibleChange(RandrScreen& randr, const MonitorRegistry& registry,
                                   FramebufferExtent& framebuffer, const RandrState& state,
                                   std::vector<MonitorRecord> records)
    : m_randr(randr), m_registry(registry), m_framebuffer(framebuffer), m_state(state),
      m_records(std::move(records)), m_screenFound{state.screenSize, randr.extent().millimetres}
{}

ReversibleChange::~ReversibleChange()
{
    if (m_committed)
        return;
    for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo)
        (*undo)();
}

void ReversibleChange::holdScreenBefore()
{
    if (m_framebuffer.holdBefore(m_records, m_screenFound))
        onUndo([this] { m_framebuffer.forget(); });
}

bool ReversibleChange::publish(const MonitorRecord& record)
{
    std::vector<MonitorRecord> records = m_records;
    // Atom and creator together identify a display; the same atom under another creator stays
    // listed.
    std::erase_if(records, [&](const MonitorRecord& r) {
        return r.atom == record.atom && r.creator == record.creator;
    });
    records.push_back(record);
    if (!m_registry.write(records))
        return fail(Failure::Record);
    onUndo([this] { m_registry.write(m_records); });
    return true;
}

bool ReversibleChange::growFor(const QRect& rect)
{
    if (!m_framebuffer.growFor(m_state, rect))
        return fail(Failure::Room);
    // A \a rect that needs no larger screen queues no undo, so rollback sends no needless resize.
    if (FramebufferPlan::grownFor(m_state.screenSize, rect) != m_state.screenSize)
        onUndo([this] { m_randr.setScreenSize(m_screenFound.pixels, m_screenFound); });
    return true;
}

bool ReversibleChange::serverDid(bool ok)
{
    return ok || fail(Failure::Server);
}

void ReversibleChange::onUndo(std::function<void()> undo)
{
    m_undo.push_back(std::move(undo));
}

void ReversibleChange::commit()
{
    m_committed = true;
}

bool ReversibleChange::fail(Failure why)
{
    // The first reason stays, as later failures may only follow from it.
    if (m_failure == Failure::None)
        m_failure = why;
    return false;
}

} // namespace lumbra
