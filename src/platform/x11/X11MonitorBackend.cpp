#include "platform/x11/X11MonitorBackend.h"

#include "model/LogCategories.h"
#include "platform/Edid.h"
#include "platform/CvtTimings.h"
#include "platform/x11/FramebufferPlan.h"
#include "platform/x11/ModeSelection.h"
#include "platform/x11/MonitorNaming.h"
#include "platform/x11/MonitorPlacement.h"
#include "platform/x11/MonitorRecordCodec.h"
#include "platform/x11/MonitorRegistry.h"
#include "platform/x11/OutputChange.h"
#include "platform/x11/OutputMark.h"
#include "platform/x11/RandrScreen.h"
#include "platform/x11/ServerGrab.h"
#include "platform/x11/SpareOutputs.h"
#include "platform/x11/XcbConnection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

namespace lumbra {

namespace {

// Monitor positions are INT16 and sizes CARD16 on the wire; the screen never exceeds INT16 either.
constexpr std::uint32_t maxCoordinate = std::numeric_limits<std::int16_t>::max();
constexpr double defaultMillimetresPerPixel = 25.4 / 96;
// A desktop that shrinks the screen on every change of it would otherwise be answered at once,
// every time, in a loop with it.
constexpr auto repairInterval = std::chrono::seconds(1);
// The rate of a display's first mode, before its settings are applied.
constexpr double defaultRefresh = 60;

std::uint32_t monitorMM(double mm, int pixels)
{
    if (std::isfinite(mm) && mm > 0)
        return static_cast<std::uint32_t>(std::clamp<double>(std::round(mm), 1, maxCoordinate * 100.0));
    return static_cast<std::uint32_t>(std::lround(pixels * defaultMillimetresPerPixel));
}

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
    const RandrState::Monitor* m = state.monitor(record.atom);
    return m && m->outputCount == 0 && m->name == record.name && m->geometry == record.geometry &&
           m->widthMM == record.widthMM && m->heightMM == record.heightMM;
}

// An output is still as a display left it when its CRTC shows the recorded mode on it alone.
bool drivesAsRecorded(const RandrState& state, const OutputUse& use)
{
    const RandrState::Crtc* crtc = state.crtc(use.crtc);
    return crtc && crtc->mode == use.mode && crtc->outputs == std::vector<std::uint32_t>{use.output};
}

const QString modePrefix = QStringLiteral("LUMBRA-");

QString modeName(QSize size, double refresh)
{
    return QStringLiteral("%1%2x%3@%4")
        .arg(modePrefix)
        .arg(size.width())
        .arg(size.height())
        .arg(QString::number(refresh, 'g', 6));
}

bool within(QSize size, QSize limit)
{
    return size.width() <= limit.width() && size.height() <= limit.height();
}

} // namespace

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
    std::shared_ptr<X11MonitorBackend> backend(new X11MonitorBackend(std::move(connection), std::move(randr),
                                                                     std::move(registry), std::move(marks)));
    backend->sweep();
    backend->watchScreen();
    return backend;
}

X11MonitorBackend::X11MonitorBackend(std::unique_ptr<XcbConnection> connection,
                                     std::unique_ptr<RandrScreen> randr,
                                     std::unique_ptr<MonitorRegistry> registry,
                                     std::unique_ptr<OutputMark> marks)
    : m_connection(std::move(connection)), m_randr(std::move(randr)), m_registry(std::move(registry)),
      m_marks(std::move(marks)), m_self(ProcessIdentity::current())
{}

X11MonitorBackend::~X11MonitorBackend()
{
    releaseAll();
}

std::optional<std::uint32_t> X11MonitorBackend::create(const DisplayDescriptor& descriptor)
{
    const auto refuse = [this](DisplayRefusal why) -> std::optional<std::uint32_t> {
        m_lastRefusal = why;
        return std::nullopt;
    };
    m_largestScreen = QSize();
    if (!m_connection->isAlive())
        return refuse(DisplayRefusal::NoServer);
    if (descriptor.maxPixelsWide == 0 || descriptor.maxPixelsHigh == 0 ||
        descriptor.maxPixelsWide > maxCoordinate || descriptor.maxPixelsHigh > maxCoordinate)
        return refuse(DisplayRefusal::UnsupportedSize);
    const QSize size(int(descriptor.maxPixelsWide), int(descriptor.maxPixelsHigh));
    QByteArray edid = Edid::build(descriptor, nullptr);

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

    if (records.size() >= MonitorRecordCodec::maxRecords)
        return refuse(DisplayRefusal::TooMany);
    const std::optional<QRect> geometry =
        MonitorPlacement::place(size, occupiedExcept(state, XCB_ATOM_NONE), state.maximumSize);
    if (!geometry) {
        m_largestScreen = state.maximumSize;
        return refuse(within(size, state.maximumSize) ? DisplayRefusal::NoRoom
                                                      : DisplayRefusal::UnsupportedSize);
    }

    HeldMonitor monitor;
    monitor.descriptor = descriptor;
    monitor.geometry = *geometry;
    monitor.widthMM = monitorMM(descriptor.widthMM, size.width());
    monitor.heightMM = monitorMM(descriptor.heightMM, size.height());
    monitor.edid = std::move(edid);

    if (m_usesSpareOutputs) {
        // One try: what the server refused on one spare output it refuses on the next.
        const std::vector<SpareOutput> spare = m_outputTakenAway
                                                   ? std::vector<SpareOutput>()
                                                   : SpareOutputs::in(state, m_marks->reusable(state));
        if (!spare.empty()) {
            if (const std::optional<std::uint32_t> id =
                    createOnOutput(state, records, spare.front(), monitor))
                return id;
            qCInfo(lcOutputs) << "output" << spare.front().name << "refused; the display is a monitor";
        }
    }

    const xcb_atom_t atom = m_connection->intern(name.toUtf8());
    if (atom == XCB_ATOM_NONE)
        return refuse(DisplayRefusal::NoName);
    monitor.atom = atom;
    monitor.name = name;

    const ScreenExtent screenNow = {state.screenSize, m_randr->extent().millimetres};
    const bool firstMonitor = !m_screenBefore;
    if (firstMonitor)
        m_screenBefore = originalScreen(records).value_or(screenNow);
    const auto undoBaseline = [&] {
        if (firstMonitor && m_monitors.empty())
            m_screenBefore.reset();
    };

    // Recorded first: a crash after SetMonitor must not leave a monitor that no one will sweep.
    if (!publish(records, monitor)) {
        undoBaseline();
        return refuse(DisplayRefusal::Refused);
    }
    const bool grows = FramebufferPlan::grownFor(state.screenSize, *geometry) != state.screenSize;
    const bool enlarged = enlargeFor(state, *geometry);
    if (!enlarged || !m_randr->setMonitor(atom, *geometry, monitor.widthMM, monitor.heightMM)) {
        m_registry->write(records);
        if (grows)
            m_randr->setScreenSize(state.screenSize, screenNow);
        undoBaseline();
        if (!enlarged)
            m_largestScreen = state.maximumSize;
        return refuse(enlarged ? DisplayRefusal::Refused : DisplayRefusal::NoRoom);
    }
    m_monitors.push_back(std::move(monitor));
    return atom;
}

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
    if (monitor->output)
        return applyOnOutput(*monitor, *mode, std::move(edid));

    const ServerGrab grab(*m_connection);
    const RandrState state = m_randr->state();
    const std::vector<QRect> occupied = occupiedExcept(state, id);
    QRect geometry(monitor->geometry.topLeft(), size);
    if (!MonitorPlacement::fits(geometry, occupied, state.maximumSize)) {
        const std::optional<QRect> placed = MonitorPlacement::place(size, occupied, state.maximumSize);
        if (!placed)
            return false;
        geometry = *placed;
    }

    HeldMonitor updated = *monitor;
    updated.geometry = geometry;
    updated.refreshRate = mode->refreshRate;
    updated.edid = std::move(edid);

    const ScreenExtent screenNow = {state.screenSize, m_randr->extent().millimetres};
    const std::vector<MonitorRecord> records = m_registry->read();
    if (!publish(records, updated))
        return false;
    const bool grows = FramebufferPlan::grownFor(state.screenSize, geometry) != state.screenSize;
    if (!enlargeFor(state, geometry)) {
        m_registry->write(records);
        return false;
    }
    // The X server refuses SetMonitor for a name in use, so the monitor is set anew; under the
    // grab no other client sees it missing.
    const RandrState::Monitor* current = state.monitor(id);
    const bool existed = current != nullptr;
    const bool unchanged = existed && current->geometry == geometry;
    if (existed && !unchanged)
        m_randr->deleteMonitor(id);
    if (!unchanged && !m_randr->setMonitor(id, geometry, updated.widthMM, updated.heightMM)) {
        if (existed)
            m_randr->setMonitor(id, monitor->geometry, monitor->widthMM, monitor->heightMM);
        m_registry->write(records);
        if (grows)
            m_randr->setScreenSize(state.screenSize, screenNow);
        return false;
    }
    *monitor = std::move(updated);
    shrinkScreen(originalScreen(records));
    return true;
}

void X11MonitorBackend::release(std::uint32_t id)
{
    const auto it = std::find_if(m_monitors.begin(), m_monitors.end(),
                                 [&](const HeldMonitor& m) { return m.atom == id; });
    if (it == m_monitors.end())
        return;
    std::vector<HeldMonitor> gone = {std::move(*it)};
    m_monitors.erase(it);
    releaseHeld(std::move(gone));
}

void X11MonitorBackend::releaseAll()
{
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
        const std::optional<ScreenExtent> floor = originalScreen(records);
        for (const HeldMonitor& m : monitors) {
            if (m.output)
                putBack(state, recordOf(m));
            else if (isAsRecorded(state, recordOf(m)))
                m_randr->deleteMonitor(m.atom);
            std::erase_if(records, [&](const MonitorRecord& r) { return isOurs(r, m.atom); });
        }
        m_registry->write(records);
        shrinkScreen(floor);
    }
    if (m_monitors.empty())
        m_screenBefore.reset();
}

X11MonitorBackend::HeldMonitor* X11MonitorBackend::held(std::uint32_t id)
{
    const auto it = std::find_if(m_monitors.begin(), m_monitors.end(),
                                 [&](const HeldMonitor& m) { return m.atom == id; });
    return it == m_monitors.end() ? nullptr : &*it;
}

const X11MonitorBackend::HeldMonitor* X11MonitorBackend::held(std::uint32_t id) const
{
    return const_cast<X11MonitorBackend*>(this)->held(id);
}

DisplayKind X11MonitorBackend::kind(std::uint32_t id) const
{
    const HeldMonitor* monitor = held(id);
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
    // The server lists an output's monitor under the output's name, which is the display's ID.
    return m_randr->monitorGeometry(id);
}

std::optional<std::uint32_t> X11MonitorBackend::createOnOutput(const RandrState& state,
                                                               const std::vector<MonitorRecord>& records,
                                                               const SpareOutput& spare, HeldMonitor monitor)
{
    // The output's screen is known by its name, in Qt and in RRGetMonitors alike.
    const xcb_atom_t atom = m_connection->intern(spare.name.toUtf8());
    if (m_edidAtom == 0)
        m_edidAtom = m_connection->intern("EDID");
    if (atom == XCB_ATOM_NONE || m_edidAtom == XCB_ATOM_NONE || held(atom))
        return std::nullopt;
    const std::optional<QByteArray> edidBefore = m_randr->outputProperty(spare.output, m_edidAtom);
    // An EDID too long to record could not be put back.
    if (edidBefore && edidBefore->size() > MonitorRecordCodec::maxEdidBytes)
        return std::nullopt;
    const std::optional<ModeChoice> choice =
        modeOn(state, spare.output, monitor.geometry.size(), defaultRefresh);
    if (!choice)
        return std::nullopt;

    monitor.atom = atom;
    monitor.name = spare.name;
    OutputUse use;
    use.output = spare.output;
    use.crtc = spare.crtc;
    use.mode = choice->mode;
    use.modeCreated = choice->created;
    use.modeAdded = choice->added;
    use.edidChange = edidBefore ? OutputUse::EdidChange::Replaced : OutputUse::EdidChange::Created;
    use.edidBefore = edidBefore.value_or(QByteArray());
    monitor.output = use;

    const ScreenExtent screenNow = {state.screenSize, m_randr->extent().millimetres};
    const bool firstMonitor = !m_screenBefore;
    if (firstMonitor)
        m_screenBefore = originalScreen(records).value_or(screenNow);
    const auto undo = [&](bool written, bool grown) {
        if (written)
            m_registry->write(records);
        if (grown)
            m_randr->setScreenSize(state.screenSize, screenNow);
        dropMode(use.output, use.mode, use.modeCreated, use.modeAdded);
        if (firstMonitor && m_monitors.empty())
            m_screenBefore.reset();
        return std::nullopt;
    };

    // Recorded first: a crash after the CRTC is set must not leave an output no one puts back.
    if (!publish(records, monitor))
        return undo(false, false);
    const bool grows = FramebufferPlan::grownFor(state.screenSize, monitor.geometry) != state.screenSize;
    if (!enlargeFor(state, monitor.geometry))
        return undo(true, grows);
    // Before the output is on, so that a crash leaves it marked too: the sweep gives it back its EDID.
    if (!m_marks->set(use.output, edidBefore))
        qCWarning(lcOutputs) << "output" << spare.name << "took no mark; a later run may not know it";
    if (!m_randr->setCrtc(use.crtc, monitor.geometry.topLeft(), use.mode, use.output))
        return undo(true, grows);
    // Without its EDID the display still works; it only lacks its name and size for programs.
    if (!m_randr->setOutputProperty(use.output, m_edidAtom, monitor.edid))
        qCWarning(lcOutputs) << "output" << spare.name << "took no EDID";
    m_monitors.push_back(std::move(monitor));
    return atom;
}

bool X11MonitorBackend::applyOnOutput(HeldMonitor& monitor, const DisplayMode& mode, QByteArray edid)
{
    const OutputUse before = *monitor.output;
    const QSize size(int(mode.width), int(mode.height));
    const ServerGrab grab(*m_connection);
    const RandrState state = m_randr->state();
    const std::vector<QRect> occupied = occupiedExcept(state, monitor.atom, before.crtc);
    QRect geometry(monitor.geometry.topLeft(), size);
    if (!MonitorPlacement::fits(geometry, occupied, state.maximumSize)) {
        const std::optional<QRect> placed = MonitorPlacement::place(size, occupied, state.maximumSize);
        if (!placed)
            return false;
        geometry = *placed;
    }
    const std::optional<ModeChoice> choice = modeOn(state, before.output, size, mode.refreshRate);
    if (!choice)
        return false;
    const bool newMode = choice->mode != before.mode;

    HeldMonitor updated = monitor;
    updated.geometry = geometry;
    updated.refreshRate = mode.refreshRate;
    updated.edid = std::move(edid);
    if (newMode) {
        updated.output->mode = choice->mode;
        updated.output->modeCreated = choice->created;
        updated.output->modeAdded = choice->added;
    }

    const ScreenExtent screenNow = {state.screenSize, m_randr->extent().millimetres};
    const std::vector<MonitorRecord> records = m_registry->read();
    const auto undo = [&](bool written, bool grown) {
        if (written)
            m_registry->write(records);
        if (grown)
            m_randr->setScreenSize(state.screenSize, screenNow);
        if (newMode)
            dropMode(before.output, choice->mode, choice->created, choice->added);
        return false;
    };
    if (!publish(records, updated))
        return undo(false, false);
    const bool grows = FramebufferPlan::grownFor(state.screenSize, geometry) != state.screenSize;
    if (!enlargeFor(state, geometry))
        return undo(true, grows);
    if ((newMode || geometry != monitor.geometry) &&
        !m_randr->setCrtc(before.crtc, geometry.topLeft(), choice->mode, before.output))
        return undo(true, grows);
    if (!m_randr->setOutputProperty(before.output, m_edidAtom, updated.edid))
        qCWarning(lcOutputs) << "output" << monitor.name << "took no EDID";
    if (newMode)
        dropMode(before.output, before.mode, before.modeCreated, before.modeAdded);
    monitor = std::move(updated);
    shrinkScreen(originalScreen(records));
    return true;
}

std::optional<X11MonitorBackend::ModeChoice>
X11MonitorBackend::modeOn(const RandrState& state, std::uint32_t output, QSize size, double refresh)
{
    const double rate = refresh > 0 ? refresh : defaultRefresh;
    const std::optional<ModeTimings> timings =
        CvtTimings::reducedBlanking(std::uint32_t(size.width()), std::uint32_t(size.height()), rate);
    if (!timings)
        return std::nullopt;
    const QString name = modeName(size, rate);
    ModeChoice choice;
    const auto named = std::find_if(state.modes.begin(), state.modes.end(),
                                    [&](const RandrState::Mode& m) { return m.name == name; });
    if (named != state.modes.end()) {
        // A mode of our name with other timings is not ours to use.
        if (named->timings != *timings)
            return std::nullopt;
        choice.mode = named->id;
    } else {
        const std::optional<std::uint32_t> created = m_randr->createMode(name, *timings);
        if (!created)
            return std::nullopt;
        choice.mode = *created;
        choice.created = true;
    }
    const RandrState::Output* o = state.output(output);
    if (!o || std::find(o->modes.begin(), o->modes.end(), choice.mode) == o->modes.end()) {
        if (!m_randr->addOutputMode(output, choice.mode)) {
            dropMode(output, choice.mode, choice.created, false);
            return std::nullopt;
        }
        choice.added = true;
    }
    return choice;
}

void X11MonitorBackend::dropMode(std::uint32_t output, std::uint32_t mode, bool created, bool added)
{
    // A mode still offered by an output cannot be destroyed, so it is taken off first.
    if (added)
        m_randr->deleteOutputMode(output, mode);
    if (created) {
        m_randr->destroyMode(mode);
        return;
    }
    // A mode of ours that another display made (and could not destroy while this one used it), or
    // one a crashed run made, goes with the last output to offer it.
    if (!added)
        return;
    const RandrState now = m_randr->state();
    const auto it = std::find_if(now.modes.begin(), now.modes.end(),
                                 [&](const RandrState::Mode& m) { return m.id == mode; });
    const bool offered =
        std::any_of(now.outputs.begin(), now.outputs.end(), [&](const RandrState::Output& o) {
            return std::find(o.modes.begin(), o.modes.end(), mode) != o.modes.end();
        });
    const bool shown = std::any_of(now.crtcs.begin(), now.crtcs.end(),
                                   [&](const RandrState::Crtc& c) { return c.mode == mode; });
    if (it != now.modes.end() && it->name.startsWith(modePrefix) && !offered && !shown)
        m_randr->destroyMode(mode);
}

void X11MonitorBackend::putBack(const RandrState& state, const MonitorRecord& record)
{
    const OutputUse& use = *record.output;
    const RandrState::Output* output = state.output(use.output);
    if (!output)
        return;
    // Driven by something else since, the output's configuration is someone else's and stays; our
    // mode and EDID still go with us, unless that configuration shows our mode.
    const bool ours = drivesAsRecorded(state, use);
    const RandrState::Crtc* driving = state.crtc(output->crtc);
    const bool oursShown = driving && driving->mode == use.mode;
    if (ours)
        m_randr->setCrtc(use.crtc, QPoint(0, 0), XCB_NONE, XCB_NONE);
    if (ours || !oursShown)
        dropMode(use.output, use.mode, use.modeCreated,
                 use.modeAdded &&
                     std::find(output->modes.begin(), output->modes.end(), use.mode) != output->modes.end());
    if (m_edidAtom == 0)
        m_edidAtom = m_connection->intern("EDID");
    // Only our own EDID is put back: another one was set by someone else since.
    if (use.edidChange == OutputUse::EdidChange::None || m_edidAtom == XCB_ATOM_NONE ||
        m_randr->outputProperty(use.output, m_edidAtom) != record.edid)
        return;
    if (use.edidChange == OutputUse::EdidChange::Replaced)
        m_randr->setOutputProperty(use.output, m_edidAtom, use.edidBefore);
    else
        m_randr->deleteOutputProperty(use.output, m_edidAtom);
}

MonitorRecord X11MonitorBackend::recordOf(const HeldMonitor& monitor) const
{
    MonitorRecord r;
    r.name = monitor.name;
    r.displayName = monitor.descriptor.name;
    r.atom = monitor.atom;
    r.creator = m_self;
    r.refreshRate = monitor.refreshRate;
    r.edid = monitor.edid;
    r.geometry = monitor.geometry;
    r.widthMM = monitor.widthMM;
    r.heightMM = monitor.heightMM;
    r.screenBefore = m_screenBefore.value_or(ScreenExtent());
    r.output = monitor.output;
    return r;
}

bool X11MonitorBackend::isOurs(const MonitorRecord& record, std::uint32_t id) const
{
    return record.atom == id && record.creator == m_self;
}

bool X11MonitorBackend::publish(std::vector<MonitorRecord> records, const HeldMonitor& monitor) const
{
    std::erase_if(records, [&](const MonitorRecord& r) { return isOurs(r, monitor.atom); });
    records.push_back(recordOf(monitor));
    return m_registry->write(records);
}

bool X11MonitorBackend::enlargeFor(const RandrState& state, const QRect& geometry)
{
    const QSize grown = FramebufferPlan::grownFor(state.screenSize, geometry);
    if (grown == state.screenSize)
        return true;
    return within(grown, state.maximumSize) &&
           m_randr->setScreenSize(grown, m_screenBefore.value_or(ScreenExtent()));
}

std::optional<ScreenExtent> X11MonitorBackend::originalScreen(const std::vector<MonitorRecord>& records) const
{
    // Each process records the screen it found; the smallest is from before any Lumbra monitor.
    const auto area = [](const ScreenExtent& e) { return qint64(e.pixels.width()) * e.pixels.height(); };
    std::optional<ScreenExtent> original = m_screenBefore;
    for (const MonitorRecord& r : records) {
        if (!r.screenBefore.pixels.isEmpty() && (!original || area(r.screenBefore) < area(*original)))
            original = r.screenBefore;
    }
    return original;
}

void X11MonitorBackend::shrinkScreen(const std::optional<ScreenExtent>& floor)
{
    // Without a size from before Lumbra's monitors, the screen's size is not ours to change.
    if (!floor)
        return;
    const RandrState state = m_randr->state();
    std::vector<QRect> inUse = state.crtcAreas;
    for (const RandrState::Monitor& m : state.monitors)
        inUse.push_back(m.geometry);
    const QSize target =
        FramebufferPlan::shrunkFor(state.screenSize, inUse, floor->pixels, state.minimumSize);
    if (target != state.screenSize)
        m_randr->setScreenSize(target, *floor);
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
    std::vector<MonitorRecord> records = m_registry->read();
    if (!anyStale(records))
        return;
    const std::optional<ScreenExtent> floor = originalScreen(records);
    const RandrState state = m_randr->state();
    for (const MonitorRecord& r : records) {
        if (!stale(r))
            continue;
        if (r.output)
            putBack(state, r);
        else if (isAsRecorded(state, r))
            m_randr->deleteMonitor(r.atom);
    }
    std::erase_if(records, stale);
    m_registry->write(records);
    shrinkScreen(floor);
}

void X11MonitorBackend::watchScreen()
{
    // Screen changes are read on the main loop; without one (a tool, a test) they are not followed.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread())
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_randr->fileDescriptor(), QSocketNotifier::Read);
    const std::weak_ptr<X11MonitorBackend> weak = weak_from_this();
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [weak] {
        if (const auto backend = weak.lock())
            backend->onScreenEvents();
    });
}

void X11MonitorBackend::onScreenEvents()
{
    if (!m_randr->takeScreenChanges() || m_monitors.empty() || m_repairQueued)
        return;
    // Most changes are our own; the size they report settles them without a round trip. An output
    // of ours may have been switched off without the size changing, so those are always looked at.
    const QSize known = m_randr->extent().pixels;
    if (std::all_of(m_monitors.begin(), m_monitors.end(), [&](const HeldMonitor& m) {
            return !m.output && FramebufferPlan::grownFor(known, m.geometry) == known;
        }))
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastRepair >= repairInterval) {
        repairScreen();
        return;
    }
    m_repairQueued = true;
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_lastRepair + repairInterval - now);
    const std::weak_ptr<X11MonitorBackend> weak = weak_from_this();
    QTimer::singleShot(wait, m_notifier.get(), [weak] {
        if (const auto backend = weak.lock()) {
            backend->m_repairQueued = false;
            backend->repairScreen();
        }
    });
}

void X11MonitorBackend::setOnLost(std::uint32_t id, std::function<void()> onLost)
{
    if (HeldMonitor* monitor = held(id))
        monitor->onLost = std::move(onLost);
}

void X11MonitorBackend::repairScreen()
{
    if (m_monitors.empty() || !m_connection->isAlive())
        return;
    const ServerGrab grab(*m_connection);
    const RandrState state = m_randr->state();

    // A desktop's display daemon may switch an output of ours off, or give it a mode of its own, when
    // it re-applies its own configuration: ours is set again once; a second time the output is left
    // to the daemon and the display is lost. That is settled first, so the screen is not grown
    // again for an output given up.
    std::vector<std::pair<HeldMonitor*, OutputChange::Kind>> repairs;
    for (HeldMonitor& m : m_monitors) {
        if (!m.output || m.outputLost)
            continue;
        const OutputChange::Kind change = OutputChange::of(state, *m.output);
        if (change == OutputChange::Kind::None)
            continue;
        const bool repairable =
            change == OutputChange::Kind::SwitchedOff || change == OutputChange::Kind::ModeChanged;
        if (repairable && m.outputRepairs == 0) {
            ++m.outputRepairs;
            // Where the other program put it is kept, as a move by the user is.
            if (change == OutputChange::Kind::ModeChanged)
                m.geometry.moveTopLeft(state.crtc(m.output->crtc)->area.topLeft());
            repairs.emplace_back(&m, change);
        } else {
            loseOutput(m);
        }
    }

    QSize needed = state.screenSize;
    for (const HeldMonitor& m : m_monitors) {
        if (!m.outputLost)
            needed = FramebufferPlan::grownFor(needed, m.geometry);
    }
    if (needed != state.screenSize && within(needed, state.maximumSize)) {
        m_lastRepair = std::chrono::steady_clock::now();
        m_randr->setScreenSize(needed, m_screenBefore.value_or(ScreenExtent()));
    }

    for (const auto& [m, change] : repairs) {
        m_lastRepair = std::chrono::steady_clock::now();
        qCWarning(lcOutputs).noquote()
            << (change == OutputChange::Kind::SwitchedOff
                    ? QStringLiteral("another program switched off the output of “%1”; switching it on again")
                    : QStringLiteral("another program changed the mode of the output of “%1”; "
                                     "setting its own again"))
                   .arg(m->descriptor.name);
        const OutputUse& use = *m->output;
        if (!m_randr->setCrtc(use.crtc, m->geometry.topLeft(), use.mode, use.output))
            loseOutput(*m);
    }
}

void X11MonitorBackend::loseOutput(HeldMonitor& monitor)
{
    monitor.outputLost = true;
    qCWarning(lcOutputs).noquote()
        << QStringLiteral(
               "another program changed the output of “%1” again, or took it over; it is left to it")
               .arg(monitor.descriptor.name);
    m_outputTakenAway = true;
    if (monitor.onLost && m_notifier)
        QTimer::singleShot(0, m_notifier.get(), monitor.onLost);
}

} // namespace lumbra
