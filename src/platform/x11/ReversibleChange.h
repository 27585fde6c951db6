#pragma once

#include "platform/x11/MonitorRecord.h"
#include "platform/x11/RandrState.h"
#include "platform/x11/ScreenExtent.h"

#include <functional>
#include <vector>

#include <QRect>

namespace lumbra {

class FramebufferExtent;
class MonitorRegistry;
class RandrScreen;

/// One change of a display on the X server, made under a server grab: every step it took is
/// undone, last first, when it ends without commit(). Creating a display and applying its settings,
/// on a RandR monitor or on a spare output, all go through it, so none of them can leave half a
/// change behind when the server refuses a later step.
class ReversibleChange final {
public:
    /// Why the change did not go through.
    enum class Failure { None, Record, Room, Server };

    /// \a state and \a records are the server's and the published list as the change found them.
    ReversibleChange(RandrScreen& randr, const MonitorRegistry& registry, FramebufferExtent& framebuffer,
                     const RandrState& state, std::vector<MonitorRecord> records);
    ~ReversibleChange();

    ReversibleChange(const ReversibleChange&) = delete;
    ReversibleChange& operator=(const ReversibleChange&) = delete;

    const RandrState& state() const { return m_state; }
    const std::vector<MonitorRecord>& records() const { return m_records; }

    /// Holds the screen from before Lumbra's displays for a process's first display; let go again
    /// on undo.
    void holdScreenBefore();
    /// Puts \a record in the published list in place of the one of its display; undone by writing
    /// the list found back. Recorded first, so that a crash after the server is changed leaves
    /// nothing that no one will sweep or put back.
    bool publish(const MonitorRecord& record);
    /// Grows the screen for \a rect; undone by setting back the size found.
    bool growFor(const QRect& rect);
    /// Records that \a ok is the outcome of a step on the server; false fails the change.
    bool serverDid(bool ok);
    /// Adds a step of the caller's own to undo.
    void onUndo(std::function<void()> undo);

    /// Keeps every step.
    void commit();
    Failure failure() const { return m_failure; }

private:
    bool fail(Failure why);

    RandrScreen& m_randr;
    const MonitorRegistry& m_registry;
    FramebufferExtent& m_framebuffer;
    const RandrState m_state;
    const std::vector<MonitorRecord> m_records;
    const ScreenExtent m_screenFound;
    std::vector<std::function<void()>> m_undo;
    Failure m_failure = Failure::None;
    bool m_committed = false;
};

} // namespace lumbra
