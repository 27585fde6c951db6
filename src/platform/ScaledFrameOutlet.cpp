#include "platform/ScaledFrameOutlet.h"

#include "platform/FrameListeners.h"
#include "platform/MainLoop.h"
#include "platform/ScaledFrameSink.h"

#include <algorithm>
#include <utility>

namespace lumbra {

/// What the posts from the sink's thread reach: they hold it weakly and carry the run they belong
/// to, so that nothing of a run that has ended, or of an outlet that is gone, is handed on.
struct ScaledFrameOutlet::Reach {
    std::weak_ptr<StreamStopListener> stopListener;
    std::shared_ptr<Scheduler> scheduler;
    FrameListeners listeners;
    std::weak_ptr<ScaledFrameSink> sink;
    std::function<void(CaptureResult)> startCompletion;
    std::uint64_t run = 0; ///< changes with each begin and end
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

ScaledFrameOutlet::ScaledFrameOutlet(std::shared_ptr<Scheduler> scheduler,
                                     Scheduler::Clock::duration interval,
                                     std::weak_ptr<StreamStopListener> stopListener)
    : m_scheduler(std::move(scheduler)), m_interval(interval), m_context(std::make_unique<QObject>()),
      m_reach(std::make_shared<Reach>())
{
    m_reach->stopListener = std::move(stopListener);
    m_reach->scheduler = m_scheduler;
}

ScaledFrameOutlet::~ScaledFrameOutlet() = default;

void ScaledFrameOutlet::addListener(std::weak_ptr<FrameListener> listener, MediaKind kind)
{
    m_reach->listeners.add(std::move(listener), kind);
}

std::shared_ptr<ScaledFrameSink> ScaledFrameOutlet::begin(TickCheck tickCheck)
{
    ++m_reach->run;
    m_reach->stopped = false;
    m_reach->deliveredSinceTick = false;

    // These run on the sink's thread. The context lives until the run's sink is let go there,
    // after which they are not called; what they post holds the reach weakly, for the outlet may
    // go first.
    QObject* context = m_context.get();
    const std::weak_ptr<Reach> reach = m_reach;
    const std::uint64_t run = m_reach->run;
    auto post = [context, reach, run](auto task) {
        QMetaObject::invokeMethod(
            context,
            [reach, run, task = std::move(task)] {
                const std::shared_ptr<Reach> target = reach.lock();
                if (target && target->run == run && !target->stopped)
                    task(*target);
            },
            Qt::QueuedConnection);
    };
    ScaledFrameSink::Handlers handlers;
    handlers.picture = [post](FrameStatus status, FrameSurfacePtr surface) {
        post([status, surface = std::move(surface)](Reach& target) { target.deliver(status, surface); });
    };
    handlers.retryAt = [post](ScaledFrameSink::Clock::time_point due) {
        post([due](Reach& target) { target.retryAt(due); });
    };
    handlers.failed = [post](const QString& why) { post([why](Reach& target) { target.stop(why); }); };
    m_sink = std::make_shared<ScaledFrameSink>(
        m_interval, [scheduler = m_scheduler] { return scheduler->now(); }, std::move(handlers));
    m_sink->setOutputSize(m_outputSize);
    m_reach->sink = m_sink;

    m_tickCheck = std::move(tickCheck);
    m_idleTimer = m_scheduler->repeat(std::chrono::duration_cast<Scheduler::Duration>(idleInterval),
                                      // The timer is this outlet's own and stops with it.
                                      [this] { idleTick(); });
    return m_sink;
}

void ScaledFrameOutlet::end()
{
    m_idleTimer.reset();
    m_tickCheck = nullptr;
    if (!m_sink)
        return;
    m_sink.reset();
    ++m_reach->run;
    // A start that had not completed yet completes now, so its caller is not left waiting.
    if (std::function<void(CaptureResult)> completion = std::exchange(m_reach->startCompletion, nullptr))
        MainLoop::later([completion = std::move(completion)] {
            completion(CaptureResult::failed(CaptureError{QStringLiteral("The capture was stopped")}));
        });
}

std::function<void(Result<Done>)> ScaledFrameOutlet::awaitStart(std::function<void(CaptureResult)> completion)
{
    m_reach->startCompletion = std::move(completion);
    QObject* context = m_context.get();
    const std::weak_ptr<Reach> reach = m_reach;
    return [context, reach, run = m_reach->run](Result<Done> outcome) {
        QMetaObject::invokeMethod(
            context,
            [reach, run, outcome = std::move(outcome)] {
                const std::shared_ptr<Reach> target = reach.lock();
                if (target && target->run == run)
                    target->started(outcome);
            },
            Qt::QueuedConnection);
    };
}

bool ScaledFrameOutlet::setOutputSize(QSize size)
{
    if (size == m_outputSize)
        return false;
    m_outputSize = size;
    if (!m_sink)
        return false;
    m_sink->setOutputSize(size);
    return true;
}

void ScaledFrameOutlet::fail(const QString& why)
{
    m_reach->stop(why);
}

void ScaledFrameOutlet::idleTick()
{
    if (!m_sink || m_reach->stopped || m_reach->startCompletion)
        return;
    if (m_tickCheck && !m_tickCheck())
        return;
    // Measured from tick to tick rather than from the last picture, which a timer's slack would
    // stretch to two intervals.
    if (!m_reach->deliveredSinceTick)
        m_reach->deliver(FrameStatus::Idle, nullptr);
    m_reach->deliveredSinceTick = false;
}

} // namespace lumbra
