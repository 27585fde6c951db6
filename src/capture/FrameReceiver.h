#pragma once

#include "capture/ImageLayer.h"
#include "platform/CaptureService.h"
#include "platform/Scheduler.h"

#include <functional>

#include <QObject>
#include <QPointer>

namespace lumbra {

/// The frame and stop listener of every stream of one preview: puts each complete frame on the
/// preview's image layer by reference, notes when the last sign of life came, and passes the
/// stream's stop on to the main thread.
class FrameReceiver final : public QObject, public FrameListener, public StreamStopListener {
    Q_OBJECT

public:
    explicit FrameReceiver(const Scheduler& clock, QObject* parent = nullptr);

    void setTargetLayer(ImageLayer* layer) { m_targetLayer = layer; }
    void setOnStop(std::function<void(const CaptureError&)> onStop) { m_onStop = std::move(onStop); }

    Scheduler::Clock::time_point lastFrameDate() const { return m_lastFrameDate; }
    void setLastFrameDate(Scheduler::Clock::time_point date) { m_lastFrameDate = date; }

    void frameArrived(const CapturedFrame& frame, MediaKind kind) override;
    /// Safe to call on any thread; onStop runs on the receiver's thread, and not at all once the
    /// receiver is gone.
    void streamStopped(const CaptureError& error) override;

private:
    const Scheduler& m_clock;
    QPointer<ImageLayer> m_targetLayer;
    std::function<void(const CaptureError&)> m_onStop;
    Scheduler::Clock::time_point m_lastFrameDate;
};

} // namespace lumbra
