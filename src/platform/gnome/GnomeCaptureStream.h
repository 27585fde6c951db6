#pragma once

#include "platform/CaptureService.h"
#include "platform/ScaledFrameOutlet.h"
#include "platform/Scheduler.h"

#include <chrono>
#include <cstdint>
#include <memory>

#include <QSize>

namespace lumbra {

class GnomeDisplayDirectory;
class PipeWireStream;
class SinkClaims;

/// A capture stream of one GNOME display: a sink on the PipeWire stream that keeps the display
/// alive, which scales the pictures on PipeWire's thread and posts them to the main thread. While
/// nothing changes on the display an idle notice goes out every second, as a sign of life.
class GnomeCaptureStream final : public CaptureStream {
public:
    static constexpr std::chrono::milliseconds idleInterval = ScaledFrameOutlet::idleInterval;

    /// Frames are timed and posted through \a scheduler, whose clock is read on PipeWire's thread.
    GnomeCaptureStream(std::shared_ptr<GnomeDisplayDirectory> directory, std::shared_ptr<SinkClaims> claims,
                       std::shared_ptr<Scheduler> scheduler, const CaptureTarget& target,
                       const StreamSettings& settings, std::weak_ptr<StreamStopListener> stopListener);
    ~GnomeCaptureStream() override;

    GnomeCaptureStream(const GnomeCaptureStream&) = delete;
    GnomeCaptureStream& operator=(const GnomeCaptureStream&) = delete;

    CaptureResult addFrameListener(std::weak_ptr<FrameListener> listener, MediaKind kind) override;
    void start(std::function<void(CaptureResult)> completion) override;
    void stop(std::function<void()> completion) override;
    void setOutputSize(QSize size) override;

private:
    void detach();
    bool beforeIdleNotice();

    const std::shared_ptr<GnomeDisplayDirectory> m_directory;
    const std::shared_ptr<SinkClaims> m_claims;
    const std::uint32_t m_displayID;
    ScaledFrameOutlet m_outlet;
    std::weak_ptr<PipeWireStream> m_source;
};

} // namespace lumbra
