#pragma once

#include "capture/PreviewPicture.h"
#include "platform/CaptureService.h"
#include "platform/Scheduler.h"

#include <functional>

#include <QObject>
#include <QPointer>

namespace lumbra {

/// The frame and stop listener of every stream of one preview: puts each complete frame on the
/// preview's picture by reference, notes when the last sign of life came, and passes the
/// stream's stop on to the main thread.
class FrameReceiver final : public QObject, public FrameListener, public StreamStopListener {
    Q_OBJECT

public:
    explicit FrameReceiver(const Scheduler& clock, QObject* parent = nullptr);

    void setTargetPicture(PreviewPicture* picture) { m_targetPicture = picture; }
    void setOnStop(std::function<void(const CaptureError&)> onStop) { m_onStop = std::move(onStop); }

    Scheduler::Clock::time_point lastFrameTime() const { return m_lastFrameTime; }
    void setLastFrameTime(Scheduler::Clock::time_point time) { m_lastFrameTime = time; }

    void frameArrived(const CapturedFrame& frame, MediaKind kind) override;
    /// Safe to call on any thread; onStop runs on the receiver's thread, and not at all once the
    /// receiver is gone.
    void streamStopped(const CaptureError& error) override;

private:
    const Scheduler& m_clock;
    QPointer<PreviewPicture> m_targetPicture;
    std::function<void(const CaptureError&)> m_onStop;
    Scheduler::Clock::time_point m_lastFrameTime;
};

} // namespace lumbra
