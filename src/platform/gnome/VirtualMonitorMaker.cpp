/*
 * Makes a virtual monitor by comparing the compositor's layout before and after: it reads the
 * state, starts a screen-cast session, connects a stream in the wanted format to the session's
 * node, and takes the newly listed monitor in that mode as the result. Resizing and reconnecting
 * check their outcome against the listed state too. m_making marks a make() or newStream() whose
 * wait lets the event loop run, and turns away overlapping requests; end() still ends its monitor
 * then. Once the bus is closed, no further monitor is made.
 */
#include "platform/gnome/VirtualMonitorMaker.h"

#include "model/LogCategories.h"
#include "platform/gnome/GioSignalSubscription.h"
#include "platform/gnome/LoopServedWait.h"
#include "platform/gnome/MutterBus.h"
#include "platform/gnome/MutterScreenCast.h"
#include "platform/gnome/VirtualMonitor.h"

#include <algorithm>
#include <cmath>

#include <QDebug>

namespace lumbra {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Bounds of each wait; the compositor takes well under a second for each step.
constexpr auto nodeWait = 5s;
// Each bound counts from the start of its own step, so make() may wait 5 s for the node, 5 s for
// the format and 5 s for the monitor, 15 s in all, besides its other calls.
constexpr auto formatWait = 5s;
constexpr auto monitorWait = 5s;
constexpr auto resizeWait = 3s;
constexpr auto endWait = 1s;

// The compositor keeps the rate as a float of the stream's maximum frame rate.
constexpr double rateTolerance = 0.01;

bool shows(const MutterMonitor& monitor, const PipeWireStream::Format& format)
{
    const MutterMonitorMode* mode = monitor.currentMode();
    return mode && mode->width == format.size.width() && mode->height == format.size.height() &&
           std::abs(mode->refreshRate - format.maximumRate) < rateTolerance;
}

bool listed(const MutterDisplayState& state, const MutterMonitorKey& key)
{
    return state.monitor(key) != nullptr;
}

// A monitor of \a after that \a before did not have and that shows \a format.
const MutterMonitor* newMonitor(const MutterDisplayState& before, const MutterDisplayState& after,
                                const PipeWireStream::Format& format)
{
    // Both tests are needed: one keeps out a monitor that already ran in this mode, the other a
    // monitor plugged in meanwhile with another mode. The result points into after, which must
    // outlive it.
    const auto it = std::find_if(after.monitors.begin(), after.monitors.end(), [&](const MutterMonitor& m) {
        return !listed(before, m.key) && shows(m, format);
    });
    return it == after.monitors.end() ? nullptr : &*it;
}

} // namespace

Result<std::unique_ptr<VirtualMonitorMaker>> VirtualMonitorMaker::connect()
{
    using Connected = Result<std::unique_ptr<VirtualMonitorMaker>>;
    Result<std::shared_ptr<MutterBus>> bus = MutterBus::open();
    if (!bus)
        return Connected::failed(bus.reason());
    if (const auto version = MutterScreenCast::version(*bus.value()); !version)
        return Connected::failed(version.reason().words);
    if (const auto state = MutterDisplayConfig(bus.value()).readState(); !state)
        return Connected::failed(state.reason());
    return Connected::done(
        std::unique_ptr<VirtualMonitorMaker>(new VirtualMonitorMaker(std::move(bus.value()))));
}

// m_config is built from the member, as the parameter has been moved from by then; this needs
// m_bus declared before m_config.
VirtualMonitorMaker::VirtualMonitorMaker(std::shared_ptr<MutterBus> bus)
    : m_bus(std::move(bus)), m_config(m_bus)
{}

VirtualMonitorMaker::~VirtualMonitorMaker()
{
    // After an explicit close() this closes the bus a second time, so MutterBus::close() has to
    // bear that.
    close();
}

auto VirtualMonitorMaker::make(const Format& format) -> Made
{
    if (m_making) {
        qCWarning(lcGnome) << "GNOME virtual display refused: another one is being made";
        return Made::failed(DisplayRefusal::Refused);
    }
    // Set before the wait, since handlers the event loop runs meanwhile may call make(), resize()
    // or newStream(), and cleared only once the result is in.
    m_making = true;
    std::optional<Made> made;
    LoopServedWait::run([&] { made.emplace(makeNow(format)); });
    m_making = false;
    return std::move(*made);
}

auto VirtualMonitorMaker::makeNow(const Format& format) const -> Made
{
    const auto refuse = [](DisplayRefusal why, const QString& words) {
        qCWarning(lcGnome).noquote() << "GNOME virtual display refused:" << words;
        return Made::failed(why);
    };
    if (m_bus->isClosed())
        return refuse(DisplayRefusal::NoServer, QStringLiteral("the session bus connection is closed"));
    // Read before the session starts; otherwise the new monitor could already be in it and would
    // never count as new.
    const Result<MutterDisplayState> read = m_config.readState();
    if (!read)
        return refuse(DisplayRefusal::NoServer, read.reason());
    const std::optional<MutterDisplayState> before = read.value();

    // The compositor would refuse in words of its own; this way the reason is the stream's.
    if (const Result<Done> reached = PipeWireStream::reachDaemon(); !reached)
        return refuse(DisplayRefusal::NoStream, reached.reason());
    Result<std::unique_ptr<MutterScreenCast>> started =
        MutterScreenCast::start(m_bus, Clock::now() + nodeWait);
    if (!started)
        return refuse(DisplayRefusal::CompositorRefused, started.reason());
    // Declared before the stream, so a later refusal destroys the stream first and then the
    // session, which takes the monitor away.
    std::unique_ptr<MutterScreenCast> cast = std::move(started.value());
    Result<std::unique_ptr<PipeWireStream>> connected =
        PipeWireStream::connect(cast->nodeID(), format, formatWait);
    if (!connected)
        return refuse(DisplayRefusal::NoStream, connected.reason());
    std::shared_ptr<PipeWireStream> stream = std::move(connected.value());

    // The compositor adds the monitor once the stream has its format.
    const std::optional<MutterDisplayState> after = m_config.waitFor(
        [&](const MutterDisplayState& state) { return newMonitor(*before, state, format) != nullptr; },
        Clock::now() + monitorWait);
    if (!after) {
        return refuse(DisplayRefusal::CompositorRefused,
                      QStringLiteral("no monitor of %1x%2 appeared for the virtual stream")
                          .arg(format.size.width())
                          .arg(format.size.height()));
    }
    return Made::done(std::make_unique<VirtualMonitor>(std::move(cast), std::move(stream),
                                                       newMonitor(*before, *after, format)->key));
}

bool VirtualMonitorMaker::resize(VirtualMonitor& monitor, const Format& format)
{
    // make() finds its monitor by what is new in the layout, and a resized one under new names
    // could be mistaken for it.
    if (m_making)
        return false;
    const std::optional<MutterDisplayState> before = m_config.currentState();
    if (!before || !monitor.stream())
        return false;
    // mutter 43 makes a virtual monitor's mode anew only when the stream's size changes; a new
    // rate alone would reach the stream but never the monitor.
    if (monitor.stream()->format().size == format.size)
        return false;
    if (const Result<Done> taken = monitor.stream()->renegotiate(format, resizeWait); !taken) {
        qCInfo(lcGnome).noquote() << "GNOME virtual display: the stream kept its format:" << taken.reason();
        return false;
    }
    // The compositor may give the resized monitor new names; then the old ones are gone.
    const MutterMonitorKey old = monitor.monitor();
    // While the old key is listed only that monitor counts, and if it is still in its old mode the
    // wait goes on. Once the key is gone, a new monitor in the format is taken as its successor.
    const auto resized = [&](const MutterDisplayState& state) -> const MutterMonitor* {
        if (const MutterMonitor* same = state.monitor(old))
            return shows(*same, format) ? same : nullptr;
        return newMonitor(*before, state, format);
    };
    const std::optional<MutterDisplayState> after =
        m_config.waitFor([&](const MutterDisplayState& state) { return resized(state) != nullptr; },
                         Clock::now() + resizeWait);
    // The monitor keeps its old key here although its stream has already taken the new format.
    if (!after)
        return false;
    monitor.setMonitor(resized(*after)->key);
    return true;
}

void VirtualMonitorMaker::end(std::unique_ptr<VirtualMonitor> monitor)
{
    if (!monitor)
        return;
    // Copied, because the reset destroys the monitor that holds it. The reset comes before the
    // checks, so the session ends even when the wait is skipped.
    const MutterMonitorKey key = monitor->monitor();
    monitor.reset();
    if (m_making || m_bus->isClosed())
        return;
    // A compositor that cannot be asked any more is not waited for.
    const auto watch = m_config.watchChangesInWaits([] {});
    // A timeout goes unreported: after 1 s this returns even if the monitor is still listed.
    m_bus->waitUntil(
        [&] {
            const std::optional<MutterDisplayState> state = m_config.currentState();
            return !state || !listed(*state, key);
        },
        Clock::now() + endWait);
}

std::shared_ptr<PipeWireStream>
VirtualMonitorMaker::newStream(std::uint32_t nodeID, const MutterMonitorKey& monitor, const Format& format)
{
    if (m_making || m_bus->isClosed())
        return nullptr;
    const std::optional<MutterDisplayState> before = m_config.currentState();
    if (!before || !listed(*before, monitor))
        return nullptr;
    // The key and the format are used during and after the wait, while other handlers run, so the
    // caller's objects must outlive the call.
    std::optional<Result<std::unique_ptr<PipeWireStream>>> connected;
    m_making = true;
    LoopServedWait::run([&] { connected.emplace(PipeWireStream::connect(nodeID, format, formatWait)); });
    m_making = false;
    if (!*connected) {
        qCInfo(lcGnome).noquote() << "GNOME virtual display: no new stream of its node:"
                                  << connected->reason();
        return nullptr;
    }
    std::shared_ptr<PipeWireStream> stream = std::move(connected->value());
    // A daemon started anew may have given the old node's number to another node; only the
    // compositor's monitor, still there and in its mode, tells that the stream is the right one.
    const std::optional<MutterDisplayState> after = m_config.currentState();
    const MutterMonitor* same = after ? after->monitor(monitor) : nullptr;
    // Returning here drops the new stream, which disconnects it from the node.
    if (!same || !shows(*same, format))
        return nullptr;
    return stream;
}

std::optional<MutterDisplayState> VirtualMonitorMaker::currentState() const
{
    if (m_bus->isClosed())
        return std::nullopt;
    return m_config.currentState();
}

bool VirtualMonitorMaker::place(const MutterDisplayState& state,
                                const std::vector<MonitorsConfigRequest::Move>& moves) const
{
    // A closed bus gives false without a log entry, unlike a refused move.
    if (m_bus->isClosed())
        return false;
    const Result<Done> moved = m_config.moveMonitors(state, moves);
    if (moved)
        return true;
    qCWarning(lcGnome).noquote() << QStringLiteral(
                                        "GNOME's virtual monitors cannot be put back at their places: %1")
                                        .arg(moved.reason());
    return false;
}

std::unique_ptr<GioSignalSubscription> VirtualMonitorMaker::watchChanges(std::function<void()> onChange) const
{
    if (m_bus->isClosed())
        return nullptr;
    return m_config.watchChanges(std::move(onChange));
}

void VirtualMonitorMaker::close()
{
    m_bus->close();
}

} // namespace lumbra
