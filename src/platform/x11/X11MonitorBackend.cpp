/*
 * Puts Lumbra's displays on an X server through RandR and takes them away again. create() prefers
 * a spare output and falls back to a monitor without outputs; the atom of the monitor's name is
 * the id under which the other calls find it. Creating and resizing fill in a HeldMonitor, then
 * let carryOut() publish its record, grow the screen and show it, as one change that stands only
 * once committed. Those steps, releasing and sweeping run under a server grab, on state read after
 * the grab began. The published records let a later start sweep what an ended process left behind.
 */
#include "platform/x11/X11MonitorBackend.h"

#include "model/LogCategories.h"
#include "platform/Edid.h"
#include "platform/x11/FramebufferPlan.h"
#include "platform/x11/ModeSelection.h"
#include "platform/x11/MonitorNaming.h"
#include "platform/x11/MonitorPlacement.h"
#include "platform/x11/MonitorRecordCodec.h"
#include "platform/x11/MonitorRegistry.h"
#include "platform/x11/OutputMark.h"
#include "platform/x11/RandrScreen.h"
#include "platform/x11/ServerGrab.h"
#include "platform/x11/SpareOutputs.h"
#include "platform/x11/XcbConnection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QDebug>
#include <QLoggingCategory>

namespace lumbra {

namespace {

// Monitor positions are INT16 and sizes CARD16 on the wire; the screen never exceeds INT16 either.
constexpr std::uint32_t maxCoordinate = std::numeric_limits<std::int16_t>::max();
constexpr double defaultMillimetresPerPixel = 25.4 / 96;

std::uint32_t monitorMM(double mm, int pixels)
{
    if (std::isfinite(mm) && mm > 0)
        return static_cast<std::uint32_t>(std::clamp<double>(std::round(mm), 1, maxCoordinate * 100.0));
    return static_cast<std::uint32_t>(std::lround(pixels * defaultMillimetresPerPixel));
}

// The areas a display may not overlap: lit CRTCs and monitors. A display being resized is left out
// by its atom, and on an output also by its CRTC, or its own old place would block it.
std::vector<QRect> occupiedExcept(const RandrState& state, std::uint32_t atom, std::uint32_t crtc = 0)
{
    std::vector<QRect> occupied;
    for (const RandrState::Crtc& c : state.crtcs) {
        if (c.mode != 0 && c.id != crtc)
            occupied.push_back(c.area);
    }
    for (const RandrState::Monitor& m : state.monitors) {
        if (m.atom != atom)
            occupied.push_back(m.geometry);
    }
    return occupied;
}

// A monitor is ours to delete only as we made it: without outputs, with the recorded name,
// geometry and size. Anything else under that atom was set by someone else, under a name ours
// left free or named by a record that is not ours.
bool isAsRecorded(const RandrState& state, const MonitorRecord& record)
{
    // Null when the monitor is gone already, which counts as not as recorded, so no deletion is
    // sent for it.
    const RandrState::Monitor* m = state.monitor(record.atom);
    return m && m->outputCount == 0 && m->name == record.name && m->geometry == record.geometry &&
           m->widthMM == record.widthMM && m->heightMM == record.heightMM;
}

} // namespace

// Each part needs the ones before it; when one cannot be had, the unique_ptrs close what was
// opened so far and nullptr is returned.
std::shared_ptr<X11MonitorBackend> X11MonitorBackend::connect(const char* displayName)
{
    std::unique_ptr<XcbConnection> connection = XcbConnection::open(displayName);
    if (!connection)
        return nullptr;
    std::unique_ptr<RandrScreen> randr = RandrScreen::attach(*connection);
    if (!randr)
        return nullptr;
    std::unique_ptr<MonitorRegistry> registry = MonitorRegistry::attach(*connection);
    std::unique_ptr<OutputMark> marks = OutputMark::attach(*connection, *randr);
    if (!registry || !marks)
        return nullptr;
    // Moving the unique_ptrs leaves the connection and the RandR screen at their addresses, so the
    // parts attached to them above are not disturbed.
    std::shared_ptr<X11MonitorBackend> backend(new X11MonitorBackend(std::move(connection), std::move(randr),
                                                                     std::move(registry), std::move(marks)));
    // What ended processes left goes before the backend is handed out, so their records no longer
    // take up names or count towards the limit in create().
    backend->sweep();
    backend->m_watch.start();
    return backend;
}

// The later members are built from the earlier ones through their pointers. Initialization follows
// the order of declaration in the class, not this list, so m_connection and m_randr must stay
// declared ahead of m_framebuffer, m_outputs and m_watch.
X11MonitorBackend::X11MonitorBackend(std::unique_ptr<XcbConnection> connection,
                                     std::unique_ptr<RandrScreen> randr,
                                     std::unique_ptr<MonitorRegistry> registry,
                                     std::unique_ptr<OutputMark> marks)
    : m_connection(std::move(connection)), m_randr(std::move(randr)), m_registry(std::move(registry)),
      m_self(ProcessIdentity::current()), m_framebuffer(*m_randr),
      m_outputs(*m_connection, *m_randr, std::move(marks)),
      m_watch(*m_connection, *m_randr, m_framebuffer, m_monitors)
{}

X11MonitorBackend::~X11MonitorBackend()
{
    // RandR monitors outlive the client that set them, so closing the connection would not remove
    // them. The members are still alive in this body.
    releaseAll();
}

Result<std::uint32_t, DisplayRefusal> X11MonitorBackend::create(const DisplayDescriptor& descriptor)
{
    using Created = Result<std::uint32_t, DisplayRefusal>;
    const auto refuse = [](DisplayRefusal why) { return Created::failed(why); };
    // Cleared first, so that the size left by an earlier refusal is not taken for an answer to
    // this call. It is filled in again only where size or room is the reason.
    m_largestScreen = QSize();
    if (!m_connection->isAlive())
        return refuse(DisplayRefusal::NoServer);
    // Checked before the conversion to int: 32767 passes, 32768 is refused.
    if (descriptor.maxPixelsWide == 0 || descriptor.maxPixelsHigh == 0 ||
        descriptor.maxPixelsWide > maxCoordinate || descriptor.maxPixelsHigh > maxCoordinate)
        return refuse(DisplayRefusal::UnsupportedSize);
    const QSize size(int(descriptor.maxPixelsWide), int(descriptor.maxPixelsHigh));

    // Held until the return, so the name, the place and the records chosen from this state still
    // hold when they are used.
    const ServerGrab grab(*m_connection);
    const RandrState state = m_randr->state();
    std::vector<MonitorRecord> records = m_registry->read();

    // Taken are also the names of recorded monitors that someone else deleted: their creator
    // would otherwise delete our monitor of the same name when it releases its own.
    std::vector<QString> taken = state.outputNames;
    for (const RandrState::Monitor& m : state.monitors)
        taken.push_back(m.name);
    for (const MonitorRecord& r : records)
        taken.push_back(r.name);
    const QString name =
        MonitorNaming::unique(MonitorNaming::sanitized(descriptor.name, descriptor.serialNum), taken);

    // Refused before anything on the server is changed, so there is nothing to undo.
    if (records.size() >= MonitorRecordCodec::maxRecords)
        return refuse(DisplayRefusal::TooMany);
    // No atom to leave out: the new display has no place yet, so every lit CRTC and monitor
    // counts.
    const std::optional<QRect> geometry =
        MonitorPlacement::place(size, occupiedExcept(state, XCB_ATOM_NONE), state.maximumSize);
    if (!geometry) {
        m_largestScreen = state.maximumSize;
        // A size the screen could hold if it were empty lacks room; a larger one could not be
        // placed even then.
        return refuse(FramebufferExtent::within(size, state.maximumSize) ? DisplayRefusal::NoRoom
                                                                         : DisplayRefusal::UnsupportedSize);
    }

    HeldMonitor monitor;
    monitor.descriptor = descriptor;
    monitor.geometry = *geometry;
    monitor.widthMM = monitorMM(descriptor.widthMM, size.width());
    monitor.heightMM = monitorMM(descriptor.heightMM, size.height());
    // No mode is chosen yet; apply() builds the EDID again with the one it picks.
    monitor.edid = Edid::build(descriptor, nullptr);
    // On a spare output too: the server refuses a monitor the output's name.
    monitor.atom = m_connection->intern(name.toUtf8());
    if (monitor.atom == XCB_ATOM_NONE)
        return refuse(DisplayRefusal::NoName);
    monitor.name = name;
    // Kept apart because the monitor is moved into m_monitors before the id is returned.
    const xcb_atom_t atom = monitor.atom;

    if (m_usesSpareOutputs && !m_watch.outputTakenAway()) {
        // One try: what the server refused on one spare output it refuses on the next.
        const std::vector<SpareOutput> spare = m_outputs.available(state);
        if (!spare.empty()) {
            // The records and the monitor are handed over as copies, so a failed try leaves both
            // as they were for the plain monitor below.
            if (const std::optional<std::uint32_t> id =
                    createOnOutput(state, records, spare.front(), monitor))
                return Created::done(*id);
            qCInfo(lcOutputs) << "output" << spare.front().name << "refused; the display is a monitor";
        }
    }

    ReversibleChange change = changeOf(state, std::move(records));
    change.holdScreenBefore();
    if (!carryOut(change, monitor, [&] {
            return m_randr->setMonitor(atom, monitor.geometry, monitor.widthMM, monitor.heightMM);
        })) {
        // The place was free, yet the screen could not grow to cover it; other failures are
        // reported as a plain refusal.
        const bool noRoom = change.failure() == ReversibleChange::Failure::Room;
        if (noRoom)
            m_largestScreen = state.maximumSize;
        return refuse(noRoom ? DisplayRefusal::NoRoom : DisplayRefusal::Refused);
    }
    m_monitors.push_back(std::move(monitor));
    return Created::done(atom);
}

// Resizes in place: the id, the name and the onLost handler stay. When it returns false, the held
// monitor is as it was before.
bool X11MonitorBackend::apply(std::uint32_t id, const DisplaySettings& settings)
{
    HeldMonitor* monitor = held(id);
    if (!monitor || !m_connection->isAlive())
        return false;
    // Only the pixel size matters to a monitor: high-density modes have nothing to show on X11.
    const std::optional<DisplayMode> mode = ModeSelection::chosen(monitor->descriptor, settings);
    if (!mode)
        return false;
    const QSize size(int(mode->width), int(mode->height));
    QByteArray edid = Edid::build(monitor->descriptor, &*mode);
    // Taken before the grab below, since applyOnOutput() makes its own.
    if (monitor->output)
        return applyOnOutput(*monitor, *mode, std::move(edid));

    const ServerGrab grab(*m_connection);
    const RandrState state = m_randr->state();
    const std::optional<QRect> geometry = MonitorPlacement::keptOrPlaced(
        QRect(monitor->geometry.topLeft(), size), occupiedExcept(state, id), state.maximumSize);
    if (!geometry)
        return false;

    // Worked on as a copy, so that a failure leaves the held monitor describing what is on the
    // server.
    HeldMonitor updated = *monitor;
    updated.geometry = *geometry;
    updated.refreshRate = mode->refreshRate;
    updated.edid = std::move(edid);

    ReversibleChange change = changeOf(state, m_registry->read());
    const bool shown = carryOut(change, updated, [&] {
        // The X server refuses SetMonitor for a name in use, so the monitor is set anew; under the
        // grab no other client sees it missing.
        const RandrState::Monitor* current = state.monitor(id);
        // When only the refresh rate differs, say 60 to 75 Hz at the same size, the new record is
        // enough and the monitor need not be deleted.
        if (current && current->geometry == *geometry)
            return true;
        // Absent when another client deleted it; then it is simply set again, with nothing to go
        // back to.
        if (current) {
            m_randr->deleteMonitor(id);
            // Registered right after the deletion, so that a refused setMonitor() brings the old
            // monitor back. It captures a copy of the old values.
            change.onUndo([this, id, before = *monitor] {
                m_randr->setMonitor(id, before.geometry, before.widthMM, before.heightMM);
            });
        }
        return m_randr->setMonitor(id, *geometry, updated.widthMM, updated.heightMM);
    });
    if (!shown)
        return false;
    *monitor = std::move(updated);
    // Shrinking waits until the new geometry stands; before that, the old one may still have to be
    // restored.
    m_framebuffer.shrink(m_framebuffer.original(change.records()));
    return true;
}

// An unknown id is ignored, so releasing twice does no harm.
void X11MonitorBackend::release(std::uint32_t id)
{
    const auto it = std::find_if(m_monitors.begin(), m_monitors.end(),
                                 [&](const HeldMonitor& m) { return m.atom == id; });
    if (it == m_monitors.end())
        return;
    std::vector<HeldMonitor> gone = {std::move(*it)};
    // Erased before releaseHeld(), which looks at m_monitors to see whether a display is left.
    m_monitors.erase(it);
    releaseHeld(std::move(gone));
}

void X11MonitorBackend::releaseAll()
{
    // The list is empty from here on, so a second call, such as the destructor's, returns at once.
    releaseHeld(std::exchange(m_monitors, {}));
}

void X11MonitorBackend::releaseHeld(std::vector<HeldMonitor> monitors)
{
    if (monitors.empty() || !m_connection->isAlive())
        return;
    {
        const ServerGrab grab(*m_connection);
        const RandrState state = m_randr->state();
        std::vector<MonitorRecord> records = m_registry->read();
        // Worked out while our records are still in the list: they carry the screen size from
        // before, which is lost once they are erased.
        const std::optional<ScreenExtent> floor = m_framebuffer.original(records);
        for (const HeldMonitor& m : monitors) {
            if (m.output)
                m_outputs.putBack(state, recordOf(m));
            else if (isAsRecorded(state, recordOf(m)))
                m_randr->deleteMonitor(m.atom);
            // Dropped even when the monitor was not deleted because someone changed it: it is then
            // no longer ours to look after.
            std::erase_if(records, [&](const MonitorRecord& r) { return isOurs(r, m.atom); });
        }
        m_registry->write(records);
        m_framebuffer.shrink(floor);
    }
    // While a display is still held, recordOf() needs the earlier screen size for its next record.
    if (m_monitors.empty())
        m_framebuffer.forget();
}

void X11MonitorBackend::setOnLost(std::uint32_t id, std::function<void()> onLost)
{
    if (HeldMonitor* monitor = held(id))
        monitor->onLost = std::move(onLost);
}

// The pointer leads into m_monitors: adding or erasing a display makes it invalid, so it must not
// be kept across either.
HeldMonitor* X11MonitorBackend::held(std::uint32_t id)
{
    const auto it = std::find_if(m_monitors.begin(), m_monitors.end(),
                                 [&](const HeldMonitor& m) { return m.atom == id; });
    return it == m_monitors.end() ? nullptr : &*it;
}

const HeldMonitor* X11MonitorBackend::held(std::uint32_t id) const
{
    // The search changes nothing, and the result is const again on return.
    return const_cast<X11MonitorBackend*>(this)->held(id);
}

DisplayKind X11MonitorBackend::kind(std::uint32_t id) const
{
    const HeldMonitor* monitor = held(id);
    // An unknown id also reads as Monitor.
    return monitor && monitor->output ? DisplayKind::Output : DisplayKind::Monitor;
}

QString X11MonitorBackend::serverName(std::uint32_t id) const
{
    const HeldMonitor* monitor = held(id);
    return monitor ? monitor->name : QString();
}

std::optional<QRect> X11MonitorBackend::geometry(std::uint32_t id)
{
    if (!held(id) || !m_connection->isAlive())
        return std::nullopt;
    // Asked of the server rather than read from the held monitor, since another client may have
    // moved it.
    const std::optional<QRect> geometry = m_randr->monitorGeometry(id);
    // The reply may have brought another program's change with it, such as a move of an output of
    // ours, which its monitor follows.
    m_watch.catchUp();
    return geometry;
}

// Runs under the grab of create(). On nullopt m_monitors is unchanged, and the caller goes on with
// a plain monitor.
std::optional<std::uint32_t> X11MonitorBackend::createOnOutput(const RandrState& state,
                                                               const std::vector<MonitorRecord>& records,
                                                               const SpareOutput& spare, HeldMonitor monitor)
{
    // An output whose display this process still holds (one another program switched off) is not spare.
    if (std::any_of(m_monitors.begin(), m_monitors.end(),
                    [&](const HeldMonitor& m) { return m.output && m.output->output == spare.output; }))
        return std::nullopt;
    ReversibleChange change = changeOf(state, records);
    // Comes before carryOut(), whose record names the output the display is on.
    if (!m_outputs.take(change, spare, monitor))
        return std::nullopt;
    change.holdScreenBefore();
    if (!carryOut(change, monitor, [&] { return m_outputs.switchOn(change.state(), monitor); }))
        return std::nullopt;
    const std::uint32_t atom = monitor.atom;
    m_monitors.push_back(std::move(monitor));
    return atom;
}

// The counterpart of the second half of apply() for a display on an output, where the mode is
// changed instead of the monitor being deleted and set anew.
bool X11MonitorBackend::applyOnOutput(HeldMonitor& monitor, const DisplayMode& mode, QByteArray edid)
{
    const QSize size(int(mode.width), int(mode.height));
    const ServerGrab grab(*m_connection);
    const RandrState state = m_randr->state();
    // Both the monitor and its CRTC are left out, since the lit CRTC covers the same area and
    // would otherwise push the display off its own place.
    const std::optional<QRect> geometry = MonitorPlacement::keptOrPlaced(
        QRect(monitor.geometry.topLeft(), size), occupiedExcept(state, monitor.atom, monitor.output->crtc),
        state.maximumSize);
    if (!geometry)
        return false;

    HeldMonitor updated = monitor;
    updated.geometry = *geometry;
    updated.refreshRate = mode.refreshRate;
    updated.edid = std::move(edid);
    ReversibleChange change = changeOf(state, m_registry->read());
    // If either step fails, the change ends without a commit and the held monitor is not touched.
    if (!m_outputs.retime(change, updated, size, mode.refreshRate) ||
        !carryOut(change, updated, [&] { return m_outputs.show(change.state(), monitor, updated); }))
        return false;
    // Needs the old output data, so it runs before the assignment below, and after the commit,
    // since until then the old mode may have to come back.
    m_outputs.dropReplacedMode(*monitor.output, *updated.output);
    monitor = std::move(updated);
    m_framebuffer.shrink(m_framebuffer.original(change.records()));
    return true;
}

// The record goes first: should the process die midway, a later sweep finds a record without its
// monitor and drops it, whereas a monitor without a record would stay for good. The screen grows
// before the display is shown on the new area. The first failure skips the remaining steps and the
// commit.
bool X11MonitorBackend::carryOut(ReversibleChange& change, const HeldMonitor& monitor,
                                 const std::function<bool()>& show)
{
    if (!change.publish(recordOf(monitor)) || !change.growFor(monitor.geometry) || !change.serverDid(show()))
        return false;
    change.commit();
    return true;
}

// The records are taken by value, so create() can pass a copy for the try on an output and move
// the originals in for the plain monitor.
ReversibleChange X11MonitorBackend::changeOf(const RandrState& state, std::vector<MonitorRecord> records)
{
    return ReversibleChange(*m_randr, *m_registry, m_framebuffer, state, std::move(records));
}

MonitorRecord X11MonitorBackend::recordOf(const HeldMonitor& monitor) const
{
    MonitorRecord r;
    // The unique name on the server, which isAsRecorded() compares; the name the caller asked for
    // goes into displayName and may differ.
    r.name = monitor.name;
    r.displayName = monitor.descriptor.name;
    r.atom = monitor.atom;
    // Tells our records from those of other processes in isOurs(), and lets sweep() see whether
    // the creator still runs.
    r.creator = m_self;
    r.refreshRate = monitor.refreshRate;
    r.edid = monitor.edid;
    r.geometry = monitor.geometry;
    r.widthMM = monitor.widthMM;
    r.heightMM = monitor.heightMM;
    r.screenBefore = m_framebuffer.before();
    r.output = monitor.output;
    return r;
}

bool X11MonitorBackend::isOurs(const MonitorRecord& record, std::uint32_t id) const
{
    // The atom alone is not enough: atoms are shared by all clients of the server, so another
    // process's record may carry the same one.
    return record.atom == id && record.creator == m_self;
}

void X11MonitorBackend::sweep()
{
    const auto stale = [](const MonitorRecord& r) { return !r.creator.isRunning(); };
    const auto anyStale = [&](const std::vector<MonitorRecord>& records) {
        return std::any_of(records.begin(), records.end(), stale);
    };
    // Most starts find nothing to sweep, which needs no grab to see.
    if (!anyStale(m_registry->read()))
        return;
    const ServerGrab grab(*m_connection);
    // Read again under the grab, since another start may have swept between the first look and
    // now.
    std::vector<MonitorRecord> records = m_registry->read();
    if (!anyStale(records))
        return;
    // As in releaseHeld(), taken before the stale records, and the screen size they carry, are
    // erased.
    const std::optional<ScreenExtent> floor = m_framebuffer.original(records);
    const RandrState state = m_randr->state();
    for (const MonitorRecord& r : records) {
        if (!stale(r))
            continue;
        if (r.output)
            m_outputs.putBack(state, r);
        else if (isAsRecorded(state, r))
            m_randr->deleteMonitor(r.atom);
    }
    std::erase_if(records, stale);
    m_registry->write(records);
    m_framebuffer.shrink(floor);
}

} // namespace lumbra
