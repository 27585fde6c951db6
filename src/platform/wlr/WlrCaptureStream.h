#pragma once

#include "platform/CaptureService.h"
#include "platform/ScaledFrameOutlet.h"
#include "platform/Scheduler.h"

#include <chrono>
#include <cstdint>
#include <memory>

#include <QSize>

namespace lumbra {

class ScreencopyLoop;
class WlrOutputDirectory;

/// A capture stream of one display of a wlroots compositor: a screen copy of its output on a
/// thread of its own, whose pictures are scaled there and posted to the main thread. While
/// nothing changes on the output an idle notice goes out every second, as a sign of life.
class WlrCaptureStream final : public CaptureStream {
public:
    static constexpr std::chrono::milliseconds idleInterval = ScaledFrameOutlet::idleInterval;

    /// Frames are timed and posted through \a scheduler, whose clock is read on the copying thread.
    WlrCaptureStream(std::shared_ptr<WlrOutputDirectory> directory, std::shared_ptr<Scheduler> scheduler,
                     const CaptureTarget& target, const StreamSettings& settings,
                     std::weak_ptr<StreamStopListener> stopListener);
    ~WlrCaptureStream() override;

    WlrCaptureStream(const WlrCaptureStream&) = delete;
    WlrCaptureStream& operator=(const WlrCaptureStream&) = delete;

    CaptureResult addFrameListener(std::weak_ptr<FrameListener> listener, MediaKind kind) override;
    void start(std::function<void(CaptureResult)> completion) override;
    void stop(std::function<void()> completion) override;
    void setOutputSize(QSize size) override;

private:
    void end();

    const std::shared_ptr<WlrOutputDirectory> m_directory;
    const std::uint32_t m_displayID;
    const bool m_showsCursor;
    const Scheduler::Clock::duration m_interval;
    /// Before the loop, so that it outlives the copying thread that posts to it.
    ScaledFrameOutlet m_outlet;
    std::unique_ptr<ScreencopyLoop> m_loop;
};

} // namespace lumbra
