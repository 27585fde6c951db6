#pragma once

#include "platform/CaptureService.h"

#include <functional>

namespace lumbra::bench {

/// What a preview does with a stream's frames, minus the painting: keeps the latest picture,
/// looks at one pixel of it, and counts.
class FrameConsumer final : public FrameListener, public StreamStopListener {
public:
    /// Called with the centre pixel of each complete frame.
    void setOnFrame(std::function<void(QRgb)> onFrame) { m_onFrame = std::move(onFrame); }

    void frameArrived(const CapturedFrame& frame, MediaKind kind) override;
    void streamStopped(const CaptureError& error) override;

    int complete() const { return m_complete; }
    int idle() const { return m_idle; }
    bool stopped() const { return m_stopped; }
    QSize pictureSize() const { return m_latest ? m_latest->image().size() : QSize(); }

private:
    std::function<void(QRgb)> m_onFrame;
    FrameSurfacePtr m_latest;
    int m_complete = 0;
    int m_idle = 0;
    bool m_stopped = false;
};

} // namespace lumbra::bench
