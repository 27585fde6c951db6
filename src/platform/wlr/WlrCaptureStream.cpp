#include "platform/wlr/WlrCaptureStream.h"

#include "platform/FrameListeners.h"
#include "platform/MainLoop.h"
#include "platform/ScaledFrameSink.h"
#include "platform/wlr/ScreencopyLoop.h"
#include "platform/wlr/WlrOutputDirectory.h"

#include <algorithm>

namespace lumbra {

/// The main-thread side of the stream that posts reach: they hold it weakly and carry the run they
/// belong to, so that nothing of a run that has ended, or of a stream that is gone, is handed on.
struct WlrCaptureStream::Outlet {
    std::weak_ptr<StreamStopListener> stopListener;
    std::shared_ptr<Scheduler> scheduler;
    FrameListeners listeners;
    std::weak_ptr<ScaledFrameSink> sink;
    std::function<void(CaptureResult)> startCompletion;
    std::uint64_t run = 0; ///< changes with each start and stop
    bool stopped = false;  ///< the run ended by itself
    bool deliveredSinceTick = false;

    void started(const Result<Done>& outcome)
    {
        std::function<void(CaptureResult)> completion = std::exchange(startCompletion, nullptr);
        if (!outcome)
            stopped = true;
        if (!completion)
            return;
        if (outcome)
            completion(CaptureResult::done({}));
        else
            completion(CaptureResult::failed(CaptureError{outcome.reason()}));
    }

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

WlrCaptureStream::WlrCaptureStream(std::shared_ptr<WlrOutputDirectory> directory,
                                   std::shared_ptr<Scheduler> scheduler, const CaptureTarget& target,
                                   const StreamSettings& settings,
                                   std::weak_ptr<StreamStopListener> stopListener)
    : m_directory(std::move(directory)), m_scheduler(std::move(scheduler)), m_displayID(target.displayID),
      m_showsCursor(settings.showsCursor),
      m_interval(std::chrono::duration_cast<Scheduler::Clock::duration>(settings.maxFrameRate.interval())),
      m_context(std::make_unique<QObject>()), m_outlet(std::make_shared<Outlet>())
{
    m_outlet->stopListener = std::move(stopListener);
    m_outlet->scheduler = m_scheduler;
}

WlrCaptureStream::~WlrCaptureStream()
{
    // Before the context goes: once the loop is gone, its thread posts nothing more to it.
    end();
}

CaptureResult WlrCaptureStream::addFrameListener(std::weak_ptr<FrameListener> listener, MediaKind kind)
{
    // There is no sound to capture; such a listener is accepted and gets nothing.
    m_outlet->listeners.add(std::move(listener), kind);
    return CaptureResult::done({});
}

void WlrCaptureStream::start(std::function<void(CaptureResult)> completion)
{
    if (m_loop) {
        MainLoop::later([completion = std::move(completion)] {
            completion(CaptureResult::failed(CaptureError{QStringLiteral("Already capturing")}));
        });
        return;
    }
    const QString output = m_directory->outputNameOf(m_displayID);
    if (output.isEmpty()) {
        MainLoop::later([completion = std::move(completion), id = m_displayID] {
            completion(CaptureResult::failed(CaptureError{QStringLiteral("Display %1 is gone").arg(id)}));
        });
        return;
    }
    ++m_outlet->run;
    m_outlet->stopped = false;
    m_outlet->deliveredSinceTick = false;
    m_outlet->startCompletion = std::move(completion);
    m_sink = makeSink();
    m_sink->setOutputSize(m_outputSize);
    m_outlet->sink = m_sink;

    QObject* context = m_context.get();
    const std::weak_ptr<Outlet> outlet = m_outlet;
    auto onStarted = [context, outlet, run = m_outlet->run](Result<Done> outcome) {
        QMetaObject::invokeMethod(
            context,
            [outlet, run, outcome = std::move(outcome)] {
                const std::shared_ptr<Outlet> target = outlet.lock();
                if (target && target->run == run)
                    target->started(outcome);
            },
            Qt::QueuedConnection);
    };
    ScreencopyLoop::Settings loopSettings;
    loopSettings.outputName = output;
    loopSettings.showsCursor = m_showsCursor;
    loopSettings.interval = m_interval;
    m_loop = std::make_unique<ScreencopyLoop>(std::move(loopSettings), m_sink, std::move(onStarted));
    m_idleTimer = m_scheduler->repeat(std::chrono::duration_cast<Scheduler::Duration>(idleInterval),
                                      // The timer is this stream's own and stops with it.
                                      [this] { idleTick(); });
}

void WlrCaptureStream::stop(std::function<void()> completion)
{
    end();
    MainLoop::later(std::move(completion));
}

void WlrCaptureStream::setOutputSize(QSize size)
{
    if (size == m_outputSize)
        return;
    m_outputSize = size;
    if (!m_sink)
        return;
    m_sink->setOutputSize(size);
    // A still output sends nothing new; its latest picture, handed over again, is redone at the
    // new size.
    if (m_loop)
        m_loop->feedAgain();
}

std::shared_ptr<ScaledFrameSink> WlrCaptureStream::makeSink()
{
    // These run on the copying thread. The context lives until the loop is gone, after which they
    // are not called; what they post holds the outlet weakly, for the stream may go first.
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

void WlrCaptureStream::end()
{
    m_idleTimer.reset();
    if (!m_loop)
        return;
    m_loop.reset();
    m_sink.reset();
    ++m_outlet->run;
    // A start that had not completed yet completes now, so its caller is not left waiting.
    if (std::function<void(CaptureResult)> completion = std::exchange(m_outlet->startCompletion, nullptr))
        MainLoop::later([completion = std::move(completion)] {
            completion(CaptureResult::failed(CaptureError{QStringLiteral("The capture was stopped")}));
        });
}

void WlrCaptureStream::idleTick()
{
    if (!m_sink || m_outlet->stopped || m_outlet->startCompletion)
        return;
    // Measured from tick to tick rather than from the last picture, which a timer's slack would
    // stretch to two intervals.
    if (!m_outlet->deliveredSinceTick)
        m_outlet->deliver(FrameStatus::Idle, nullptr);
    m_outlet->deliveredSinceTick = false;
}

} // namespace lumbra
