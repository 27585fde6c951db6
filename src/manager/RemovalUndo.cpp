/*
 * Holds at most one removal for undoing, until it is taken, replaced or its time runs out; all
 * three ways end in forget().
 */
#include "manager/RemovalUndo.h"

#include <QPointer>

namespace lumbra {

RemovalUndo::RemovalUndo(Scheduler& scheduler, std::function<void()> changed)
    : m_scheduler(scheduler), m_changed(std::move(changed))
{}

void RemovalUndo::keep(Removal removal)
{
    // Drops an earlier removal together with its timer, which would otherwise forget the new one
    // too early.
    forget();
    m_removal = std::move(removal);
    m_expiry = m_scheduler.postAfter(period, [self = QPointer<RemovalUndo>(this)] {
        if (self)
            self->forget();
    });
}

std::optional<RemovalUndo::Removal> RemovalUndo::take()
{
    // Copied first, because forget() empties the member.
    std::optional<Removal> removal = m_removal;
    forget();
    return removal;
}

std::optional<DisplayConfig> RemovalUndo::undoable() const
{
    return m_removal ? std::optional(m_removal->config) : std::nullopt;
}

void RemovalUndo::forget()
{
    if (!m_removal)
        return;
    if (m_expiry)
        m_expiry->cancel();
    m_expiry.reset();
    m_removal.reset();
    if (m_changed)
        m_changed();
}

} // namespace lumbra
