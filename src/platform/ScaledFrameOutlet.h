#pragma once

#include "model/Result.h"
#include "platform/CaptureService.h"
#include "platform/Scheduler.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>
#include <QSize>

namespace lumbra {

class ScaledFrameSink;

/// The main-thread end of a capture stream whose pictures a ScaledFrameSink makes on another
/// thread: the sink's pictures, retries and failure posted here and handed to the listeners, the
/// idle notice each second while nothing changes, and the stop notice. Each run (from begin to
/// end) has a sink of its own; nothing of a run that has ended reaches the listeners.
class ScaledFrameOutlet final {
public:
    static constexpr std::chrono::milliseconds idleInterval{1000};

    /// Asked at each idle tick of a run, before its notice: false sends none this time. It may fail
    /// the run, never end it.
    using TickCheck = std::function<bool()>;

    /// Frames are timed and posted through \a scheduler, whose clock is read on the sink's thread,
    /// at most one each \a interval.
    ScaledFrameOutlet(std::shared_ptr<Scheduler> scheduler, Scheduler::Clock::duration interval,
                      std::weak_ptr<StreamStopListener> stopListener);
    /// The sink's thread must have let go of the run's sink before: its posts would reach nothing.
    ~ScaledFrameOutlet();

    ScaledFrameOutlet(const ScaledFrameOutlet&) = delete;
    ScaledFrameOutlet& operator=(const ScaledFrameOutlet&) = delete;

    /// There is no sound to capture; such a listener is accepted and gets nothing.
    void addListener(std::weak_ptr<FrameListener> listener, MediaKind kind);

    /// Begins a run with a new sink of the output size, for the other thread to feed; \a tickCheck,
    /// if any, is asked at each idle tick.
    std::shared_ptr<ScaledFrameSink> begin(TickCheck tickCheck = {});
    /// Ends the run: its sink let go, its posts dropped, a start still awaited failed.
    void end();
    /// The sink of the run, or nothing between runs.
    const std::shared_ptr<ScaledFrameSink>& sink() const { return m_sink; }

    /// Holds \a completion until the run's start is known: the returned function, which may be
    /// called on any thread, completes it; meanwhile no idle notice goes out.
    std::function<void(Result<Done>)> awaitStart(std::function<void(CaptureResult)> completion);

    /// Keeps \a size for the runs; true when the running sink took a size it did not have, so its
    /// latest picture is worth handing over again.
    bool setOutputSize(QSize size);

    /// Ends the run by itself: the stop listener hears \a why, once.
    void fail(const QString& why);

private:
    struct Reach;

    void idleTick();

    const std::shared_ptr<Scheduler> m_scheduler;
    const Scheduler::Clock::duration m_interval;
    /// What the posts from the sink's thread are queued to; Qt drops those left when it goes.
    const std::unique_ptr<QObject> m_context;
    const std::shared_ptr<Reach> m_reach;
    QSize m_outputSize;
    std::shared_ptr<ScaledFrameSink> m_sink;
    TickCheck m_tickCheck;
    std::unique_ptr<RepeatingTimer> m_idleTimer;
};

} // namespace lumbra
