#pragma once

#include "platform/CaptureService.h"
#include "platform/DamageReading.h"
#include "platform/FramePacer.h"
#include "platform/FrameScaler.h"
#include "platform/PictureRing.h"
#include "platform/SourceFrame.h"

#include <chrono>
#include <functional>
#include <mutex>

#include <QImage>
#include <QRegion>
#include <QSize>

namespace lumbra {

/// Turns the pictures of a capture source (a PipeWire stream, a wlroots screencopy) into a
/// preview's pictures, on the source's thread: each frame's changed areas are scaled straight from the
/// producer's buffer into a kept picture of the output size, and at most one picture per interval is handed
/// on, in a ring of three so that none still held is written. A frame that changes nothing is handed on as an
/// idle notice.
class ScaledFrameSink final : public SourceFrameSink {
public:
    using Clock = FramePacer::Clock;

    /// Called on whichever thread drives the sink, with its lock held: they must only pass the
    /// news on, never call back into the sink.
    struct Handlers {
        /// A picture to show (Complete) or an idle notice (Idle, no surface).
        std::function<void(FrameStatus, FrameSurfacePtr)> picture;
        /// A picture waits for its turn: call retry() at the given time.
        std::function<void(Clock::time_point)> retryAt;
        /// The stream failed; no pictures follow.
        std::function<void(const QString&)> failed;
    };

    /// At most one picture per \a interval, as told by \a clock (read on the stream's thread).
    ScaledFrameSink(Clock::duration interval, std::function<Clock::time_point()> clock, Handlers handlers);

    ScaledFrameSink(const ScaledFrameSink&) = delete;
    ScaledFrameSink& operator=(const ScaledFrameSink&) = delete;

    /// The size pictures are delivered at from the next frame on (aspect kept, never larger than
    /// the frame); empty: the frame's own size. Any thread.
    void setOutputSize(QSize size);
    /// Where the display's monitor is in the compositor's layout (nothing: not known), which the
    /// damage of later frames is read against; a new place makes the next picture whole. Until it is
    /// set, damage is read in the frame's own pixels, as wlroots gives it. Any thread.
    void setMonitorOrigin(std::optional<QPoint> origin);
    /// Hands on a picture that waited for its turn, if it is due. Any thread.
    void retry();

    void frameArrived(const SourceFrame& frame) override;
    void streamFailed(const QString& why) override;

private:
    void applyGeometry(QSize frameSize);
    QRegion changedArea(const SourceFrame& frame);
    void publishIfDue(Clock::time_point now);
    void askForRetry();

    const std::function<Clock::time_point()> m_clock;
    const Handlers m_handlers;

    std::mutex m_wantedLock; // apart from m_lock, so a resize never waits for a frame being scaled
    QSize m_wanted;
    std::optional<QPoint> m_origin = QPoint(0, 0);

    std::mutex m_lock;
    FrameScaler m_scaler;
    QImage m_kept;
    PictureRing m_ring;
    FramePacer m_pacer;
    DamageReading m_damage;
    bool m_whole = true;        ///< the kept picture must be made whole from the next frame
    bool m_unpublished = false; ///< the kept picture has changes not yet handed on
    bool m_retryAsked = false;
};

} // namespace lumbra
