#include "platform/x11/OutputChangeWatch.h"

#include "model/LogCategories.h"
#include "platform/x11/FramebufferExtent.h"
#include "platform/x11/FramebufferPlan.h"
#include "platform/x11/RandrScreen.h"
#include "platform/x11/ServerGrab.h"
#include "platform/x11/XcbConnection.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

namespace lumbra {

namespace {

// A desktop that shrinks the screen on every change of it would otherwise be answered at once,
// every time, in a loop with it.
constexpr auto repairInterval = std::chrono::seconds(1);

} // namespace

OutputChangeWatch::OutputChangeWatch(XcbConnection& connection, RandrScreen& randr,
                                     FramebufferExtent& framebuffer, std::vector<HeldMonitor>& monitors)
    : m_connection(connection), m_randr(randr), m_framebuffer(framebuffer), m_monitors(monitors),
      m_outputMonitor(randr)
{}

OutputChangeWatch::~OutputChangeWatch() = default;

void OutputChangeWatch::start()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread())
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_randr.fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { onScreenEvents(); });
}

void OutputChangeWatch::catchUp()
{
    if (m_notifier && m_randr.changeWaiting())
        QTimer::singleShot(0, m_notifier.get(), [this] { onScreenEvents(); });
}

void OutputChangeWatch::onScreenEvents()
{
    if (!m_randr.takeScreenChanges() || m_monitors.empty() || m_repairQueued)
        return;
    // Most changes are our own; the size they report settles them without a round trip. An output
    // of ours may have been switched off without the size changing, so those are always looked at.
    const QSize known = m_randr.extent().pixels;
    if (std::all_of(m_monitors.begin(), m_monitors.end(), [&](const HeldMonitor& m) {
            return !m.output && FramebufferPlan::grownFor(known, m.geometry) == known;
        }))
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastRepair >= repairInterval) {
        repair();
        return;
    }
    m_repairQueued = true;
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_lastRepair + repairInterval - now);
    QTimer::singleShot(wait, m_notifier.get(), [this] {
        m_repairQueued = false;
        repair();
    });
}

void OutputChangeWatch::repair()
{
    if (m_monitors.empty() || !m_connection.isAlive())
        return;
    const ServerGrab grab(m_connection);
    const RandrState state = m_randr.state();

    // The outputs are settled first, so that the screen is not grown again for an output given up.
    std::vector<std::pair<HeldMonitor*, OutputChange::Kind>> repairs;
    for (HeldMonitor& m : m_monitors) {
        if (!m.output || m.outputLost)
            continue;
        const OutputChange::Kind change = OutputChange::of(state, *m.output);
        if (change == OutputChange::Kind::None) {
            // Moved by the user: the display is where the output is now.
            m.geometry.moveTopLeft(state.crtc(m.output->crtc)->area.topLeft());
            continue;
        }
        const bool repairable =
            change == OutputChange::Kind::SwitchedOff || change == OutputChange::Kind::ModeChanged;
        if (repairable && m.outputRepairs == 0) {
            ++m.outputRepairs;
            // Where the other program put it is kept, as a move by the user is.
            if (change == OutputChange::Kind::ModeChanged)
                m.geometry.moveTopLeft(state.crtc(m.output->crtc)->area.topLeft());
            repairs.emplace_back(&m, change);
        } else {
            lose(m);
        }
    }

    QSize needed = state.screenSize;
    for (const HeldMonitor& m : m_monitors) {
        if (!m.outputLost)
            needed = FramebufferPlan::grownFor(needed, m.geometry);
    }
    if (m_framebuffer.growTo(state, needed))
        m_lastRepair = std::chrono::steady_clock::now();

    for (const auto& [m, change] : repairs) {
        m_lastRepair = std::chrono::steady_clock::now();
        qCWarning(lcOutputs).noquote()
            << (change == OutputChange::Kind::SwitchedOff
                    ? QStringLiteral("another program switched off the output of “%1”; switching it on again")
                    : QStringLiteral("another program changed the mode of the output of “%1”; "
                                     "setting its own again"))
                   .arg(m->descriptor.name);
        const OutputUse& use = *m->output;
        if (!m_randr.setCrtc(use.crtc, m->geometry.topLeft(), use.mode, use.output))
            lose(*m);
    }
    // Last, as the outputs are now: a monitor of ours has a fixed place and its output's primary flag.
    const RandrState now = m_randr.state();
    for (const HeldMonitor& m : m_monitors) {
        if (m.output && !m.outputLost)
            m_outputMonitor.follow(now, m);
    }
}

void OutputChangeWatch::lose(HeldMonitor& monitor)
{
    monitor.outputLost = true;
    // Whatever the other program shows there is known by the output's automatic monitor again.
    m_randr.deleteMonitor(monitor.atom);
    qCWarning(lcOutputs).noquote()
        << QStringLiteral(
               "another program changed the output of “%1” again, or took it over; it is left to it")
               .arg(monitor.descriptor.name);
    m_outputTakenAway = true;
    if (monitor.onLost && m_notifier)
        QTimer::singleShot(0, m_notifier.get(), monitor.onLost);
}

} // namespace lumbra
