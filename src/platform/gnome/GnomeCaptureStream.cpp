#include "platform/gnome/GnomeCaptureStream.h"

#include "platform/FrameListeners.h"
#include "platform/MainLoop.h"
#include "platform/gnome/GnomeDisplayDirectory.h"
#include "platform/ScaledFrameSink.h"
#include "platform/gnome/SinkClaims.h"
#include "platform/pipewire/PipeWireStream.h"

#include <algorithm>

namespace lumbra {

/// The main-thread side of the stream that posts reach: they hold it weakly and carry the run they
/// belong to, so that nothing of a run that has ended, or of a stream that is gone, is handed on.
struct GnomeCaptureStream::Outlet {
    std::weak_ptr<StreamStopListener> stopListener;
    std::shared_ptr<Scheduler> scheduler;
    FrameListeners listeners;
    std::weak_ptr<ScaledFrameSink> sink;
    std::uint64_t run = 0; ///< changes with each start and stop
    bool stopped = false;  ///< the run ended by itself
    bool deliveredSinceTick = false;

    void deliver(FrameStatus status, const FrameSurfacePtr& surface)
    {
        deliveredSinceTick = true;
        listeners.tell(status, surface);
    }

    void stop(const QString& why)
    {
        if (stopped)
            return;
        stopped = true;
        if (const std::shared_ptr<StreamStopListener> target = stopListener.lock())
            target->streamStopped(CaptureError{why});
    }

    void retryAt(Scheduler::Clock::time_point due)
    {
        const auto wait =
            std::max(std::chrono::ceil<Scheduler::Duration>(due - scheduler->now()), Scheduler::Duration(0));
        scheduler->postAfter(wait, [weak = sink] {
            if (const std::shared_ptr<ScaledFrameSink> target = weak.lock())
                target->retry();
        });
    }
};

GnomeCaptureStream::GnomeCaptureStream(std::shared_ptr<GnomeDisplayDirectory> directory,
                                       std::shared_ptr<SinkClaims> claims,
                                       std::shared_ptr<Scheduler> scheduler, const CaptureTarget& target,
                                       const StreamSettings& settings,
                                       std::weak_ptr<StreamStopListener> stopListener)
    : m_directory(std::move(directory)), m_claims(std::move(claims)), m_scheduler(std::move(scheduler)),
      m_displayID(target.displayID),
      m_interval(std::chrono::duration_cast<Scheduler::Clock::duration>(settings.maxFrameRate.interval())),
      m_context(std::make_unique<QObject>()), m_outlet(std::make_shared<Outlet>())
{
    m_outlet->stopListener = std::move(stopListener);
    m_outlet->scheduler = m_scheduler;
}

GnomeCaptureStream::~GnomeCaptureStream()
{
    // Before the context goes: once detached, PipeWire's thread posts nothing more to it.
    detach();
}

CaptureResult GnomeCaptureStream::addFrameListener(std::weak_ptr<FrameListener> listener, MediaKind kind)
{
    // There is no sound to capture; such a listener is accepted and gets nothing.
    m_outlet->listeners.add(std::move(listener), kind);
    return CaptureResult::done({});
}

void GnomeCaptureStream::start(std::function<void(CaptureResult)> completion)
{
    if (m_sink) {
        MainLoop::later([completion = std::move(completion)] {
            completion(CaptureResult::failed(CaptureError{QStringLiteral("Already capturing")}));
        });
        return;
    }
    const std::shared_ptr<PipeWireStream> source = m_directory->streamOf(m_displayID).lock();
    if (!source) {
        MainLoop::later([completion = std::move(completion), id = m_displayID] {
            completion(CaptureResult::failed(CaptureError{QStringLiteral("Display %1 is gone").arg(id)}));
        });
        return;
    }
    ++m_outlet->run;
    m_outlet->stopped = false;
    m_outlet->deliveredSinceTick = false;
    m_sink = makeSink();
    m_sink->setOutputSize(m_outputSize);
    m_sink->setMonitorOrigin(m_directory->originOf(m_displayID));
    m_outlet->sink = m_sink;
    m_source = source;
    // Posted before the first frame, so the caller hears of the start first.
    MainLoop::later([completion = std::move(completion)] { completion(CaptureResult::done({})); });
    m_claims->attach(*source, m_sink);
    m_idleTimer = m_scheduler->repeat(std::chrono::duration_cast<Scheduler::Duration>(idleInterval),
                                      // The timer is this stream's own and stops with it.
                                      [this] { idleTick(); });
}

void GnomeCaptureStream::stop(std::function<void()> completion)
{
    detach();
    MainLoop::later(std::move(completion));
}

void GnomeCaptureStream::setOutputSize(QSize size)
{
    if (size == m_outputSize)
        return;
    m_outputSize = size;
    if (!m_sink)
        return;
    m_sink->setOutputSize(size);
    // A still display sends nothing new; its latest picture, handed over again, is redone at the
    // new size.
    if (const std::shared_ptr<PipeWireStream> source = m_source.lock())
        m_claims->feedAgain(*source, m_sink);
}

std::shared_ptr<ScaledFrameSink> GnomeCaptureStream::makeSink()
{
    // These run on PipeWire's thread. The context lives until the sink is detached, after which
    // they are not called; what they post holds the outlet weakly, for the stream may go first.
    QObject* context = m_context.get();
    const std::weak_ptr<Outlet> outlet = m_outlet;
    const std::uint64_t run = m_outlet->run;
    auto post = [context, outlet, run](auto task) {
        QMetaObject::invokeMethod(
            context,
            [outlet, run, task = std::move(task)] {
                const std::shared_ptr<Outlet> target = outlet.lock();
                if (target && target->run == run && !target->stopped)
                    task(*target);
            },
            Qt::QueuedConnection);
    };
    ScaledFrameSink::Handlers handlers;
    handlers.picture = [post](FrameStatus status, FrameSurfacePtr surface) {
        post([status, surface = std::move(surface)](Outlet& target) { target.deliver(status, surface); });
    };
    handlers.retryAt = [post](ScaledFrameSink::Clock::time_point due) {
        post([due](Outlet& target) { target.retryAt(due); });
    };
    handlers.failed = [post](const QString& why) { post([why](Outlet& target) { target.stop(why); }); };
    return std::make_shared<ScaledFrameSink>(
        m_interval, [scheduler = m_scheduler] { return scheduler->now(); }, std::move(handlers));
}

void GnomeCaptureStream::detach()
{
    m_idleTimer.reset();
    if (!m_sink)
        return;
    if (const std::shared_ptr<PipeWireStream> source = m_source.lock())
        m_claims->detach(*source, m_sink);
    m_sink.reset();
    m_source.reset();
    ++m_outlet->run;
}

void GnomeCaptureStream::idleTick()
{
    if (!m_sink || m_outlet->stopped)
        return;
    // The display can go without a word from its stream, which is then simply destroyed.
    if (m_source.expired()) {
        m_outlet->stop(QStringLiteral("Display %1 is gone").arg(m_displayID));
        return;
    }
    // The monitor may have been moved; the answer costs a call only after the monitors changed.
    m_sink->setMonitorOrigin(m_directory->originOf(m_displayID));
    // Measured from tick to tick rather than from the last buffer, which a timer's slack would
    // stretch to two intervals.
    if (!m_outlet->deliveredSinceTick)
        m_outlet->deliver(FrameStatus::Idle, nullptr);
    m_outlet->deliveredSinceTick = false;
}

} // namespace lumbra
