#include "platform/gnome/VirtualMonitorMaker.h"

#include "model/LogCategories.h"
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
constexpr auto formatWait = 5s;
constexpr auto monitorWait = 5s;
constexpr auto resizeWait = 3s;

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
    const auto it = std::find_if(after.monitors.begin(), after.monitors.end(), [&](const MutterMonitor& m) {
        return !listed(before, m.key) && shows(m, format);
    });
    return it == after.monitors.end() ? nullptr : &*it;
}

} // namespace

std::unique_ptr<VirtualMonitorMaker> VirtualMonitorMaker::connect(QString* why)
{
    std::shared_ptr<MutterBus> bus = MutterBus::open(why);
    if (!bus || !MutterScreenCast::version(*bus, why) || !MutterDisplayConfig(bus).currentState(why))
        return nullptr;
    return std::unique_ptr<VirtualMonitorMaker>(new VirtualMonitorMaker(std::move(bus)));
}

VirtualMonitorMaker::VirtualMonitorMaker(std::shared_ptr<MutterBus> bus)
    : m_bus(std::move(bus)), m_config(m_bus)
{}

VirtualMonitorMaker::~VirtualMonitorMaker()
{
    close();
}

std::unique_ptr<VirtualMonitor> VirtualMonitorMaker::make(const Format& format, DisplayRefusal* refusal)
{
    if (m_making) {
        qCWarning(lcGnome) << "GNOME virtual display refused: another one is being made";
        if (refusal)
            *refusal = DisplayRefusal::Refused;
        return nullptr;
    }
    m_making = true;
    std::unique_ptr<VirtualMonitor> monitor;
    DisplayRefusal why = DisplayRefusal::Refused;
    LoopServedWait::run([&] { monitor = makeNow(format, &why); });
    m_making = false;
    if (!monitor && refusal)
        *refusal = why;
    return monitor;
}

std::unique_ptr<VirtualMonitor> VirtualMonitorMaker::makeNow(const Format& format,
                                                             DisplayRefusal* refusal) const
{
    const auto refuse = [refusal](DisplayRefusal why, const QString& words) {
        qCWarning(lcGnome).noquote() << "GNOME virtual display refused:" << words;
        if (refusal)
            *refusal = why;
        return nullptr;
    };
    QString why;
    if (m_bus->isClosed())
        return refuse(DisplayRefusal::NoServer, QStringLiteral("the session bus connection is closed"));
    const std::optional<MutterDisplayState> before = m_config.currentState(&why);
    if (!before)
        return refuse(DisplayRefusal::NoServer, why);

    // The compositor would refuse in words of its own; this way the reason is the stream's.
    if (const std::optional<QString> unreachable = PipeWireStream::daemonUnreachable())
        return refuse(DisplayRefusal::NoStream, *unreachable);
    std::unique_ptr<MutterScreenCast> cast = MutterScreenCast::start(m_bus, Clock::now() + nodeWait, &why);
    if (!cast)
        return refuse(DisplayRefusal::CompositorRefused, why);
    std::shared_ptr<PipeWireStream> stream =
        PipeWireStream::connect(cast->nodeID(), format, formatWait, &why);
    if (!stream)
        return refuse(DisplayRefusal::NoStream, why);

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
    return std::make_unique<VirtualMonitor>(std::move(cast), std::move(stream),
                                            newMonitor(*before, *after, format)->key);
}

bool VirtualMonitorMaker::resize(VirtualMonitor& monitor, const Format& format)
{
    if (m_making)
        return false;
    const std::optional<MutterDisplayState> before = m_config.currentState();
    if (!before || !monitor.stream())
        return false;
    // mutter 43 makes a virtual monitor's mode anew only when the stream's size changes; a new
    // rate alone would reach the stream but never the monitor.
    if (monitor.stream()->format().size == format.size)
        return false;
    QString why;
    if (!monitor.stream()->renegotiate(format, resizeWait, &why)) {
        qCInfo(lcGnome).noquote() << "GNOME virtual display: the stream kept its format:" << why;
        return false;
    }
    // The compositor may give the resized monitor new names; then the old ones are gone.
    const MutterMonitorKey old = monitor.monitor();
    const auto resized = [&](const MutterDisplayState& state) -> const MutterMonitor* {
        if (const MutterMonitor* same = state.monitor(old))
            return shows(*same, format) ? same : nullptr;
        return newMonitor(*before, state, format);
    };
    const std::optional<MutterDisplayState> after =
        m_config.waitFor([&](const MutterDisplayState& state) { return resized(state) != nullptr; },
                         Clock::now() + resizeWait);
    if (!after)
        return false;
    monitor.setMonitor(resized(*after)->key);
    return true;
}

std::shared_ptr<PipeWireStream>
VirtualMonitorMaker::newStream(std::uint32_t nodeID, const MutterMonitorKey& monitor, const Format& format)
{
    if (m_making || m_bus->isClosed())
        return nullptr;
    const std::optional<MutterDisplayState> before = m_config.currentState();
    if (!before || !listed(*before, monitor))
        return nullptr;
    QString why;
    std::shared_ptr<PipeWireStream> stream;
    m_making = true;
    LoopServedWait::run([&] { stream = PipeWireStream::connect(nodeID, format, formatWait, &why); });
    m_making = false;
    if (!stream) {
        qCInfo(lcGnome).noquote() << "GNOME virtual display: no new stream of its node:" << why;
        return nullptr;
    }
    // A daemon started anew may have given the old node's number to another node; only the
    // compositor's monitor, still there and in its mode, tells that the stream is the right one.
    const std::optional<MutterDisplayState> after = m_config.currentState();
    const MutterMonitor* same = after ? after->monitor(monitor) : nullptr;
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

bool VirtualMonitorMaker::place(const MutterMonitorKey& monitor, QPoint to) const
{
    if (m_bus->isClosed())
        return false;
    QString why;
    if (m_config.moveMonitor(monitor, to, &why))
        return true;
    qCWarning(lcGnome).noquote() << QStringLiteral(
                                        "GNOME virtual monitor %1 cannot be put back at its place: %2")
                                        .arg(monitor.connector, why);
    return false;
}

void VirtualMonitorMaker::close()
{
    m_bus->close();
}

} // namespace lumbra
