#pragma once

#include "platform/FrameSurface.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>
#include <QVariantMap>

namespace lumbra {

enum class StreamOutputType { Screen = 0, Audio = 1 };

/// The status a stream gives each frame, under SampleBuffer::frameStatusKey.
enum class FrameStatus : std::int64_t {
    Complete = 0,
    Idle = 1,
    Blank = 2,
    Suspended = 3,
    Started = 4,
    Stopped = 5
};

/// One buffer that a stream delivers: a frame with its attachments, as the stream describes it.
struct SampleBuffer {
    static constexpr const char* frameStatusKey = "frameStatus";

    bool isValid = true;
    /// Per-sample attachment dictionaries; the first carries the frame status (an integer).
    std::optional<std::vector<QVariantMap>> attachments;
    /// The picture; null when the buffer carries none.
    FrameSurfacePtr imageSurface;
};

/// Why a capture request failed or a stream stopped.
struct CaptureError {
    QString message;
};

/// Receives every buffer of the streams it is added to, on the main thread.
class CaptureStreamOutput {
public:
    virtual ~CaptureStreamOutput() = default;
    virtual void streamDidOutputSampleBuffer(const SampleBuffer& buffer, StreamOutputType type) = 0;
};

/// Learns that a stream stopped by itself. May be called on any thread.
class CaptureStreamDelegate {
public:
    virtual ~CaptureStreamDelegate() = default;
    virtual void streamDidStopWithError(const CaptureError& error) = 0;
};

/// What a stream captures: one display without the windows of the given processes.
struct ContentFilter {
    std::uint32_t displayID = 0;
    std::vector<std::int64_t> excludedProcessIDs;
};

/// A duration of value / timescale seconds.
struct FrameInterval {
    std::int64_t value = 1;
    std::int32_t timescale = 60;
    /// The interval as a duration; zero (no limit) when either figure is not positive.
    std::chrono::nanoseconds duration() const
    {
        if (timescale <= 0 || value <= 0)
            return std::chrono::nanoseconds::zero();
        return std::chrono::nanoseconds(std::chrono::seconds(value)) / timescale;
    }
    friend bool operator==(const FrameInterval&, const FrameInterval&) = default;
};

struct StreamConfiguration {
    static constexpr std::uint32_t pixelFormatBGRA = 0x42475241; // 'BGRA'

    std::uint32_t width = 0; ///< the display's size in pixels
    std::uint32_t height = 0;
    FrameInterval minimumFrameInterval;
    std::uint32_t pixelFormat = pixelFormatBGRA;
    int queueDepth = 3;
    bool showsCursor = true;
    friend bool operator==(const StreamConfiguration&, const StreamConfiguration&) = default;
};

/// One capture stream of one display. Completions and outputs arrive on the main thread, on a
/// later turn, never inside the call that asked for them, so a completion may release the stream.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;

    /// Adds \a output for buffers of \a type; an error when it cannot be added.
    virtual std::optional<CaptureError> addStreamOutput(std::weak_ptr<CaptureStreamOutput> output,
                                                        StreamOutputType type) = 0;
    /// Completes without an error once frames will flow.
    virtual void startCapture(std::function<void(std::optional<CaptureError>)> completion) = 0;
    /// Completes once the stream has stopped; a failure to stop is not reported.
    virtual void stopCapture(std::function<void()> completion) = 0;

    /// The size, in device pixels, that the pictures are shown at. A stream that can scale on the
    /// server delivers pictures of about this size (aspect kept) instead of the display's full size;
    /// an empty size asks for the full size.
    virtual void setOutputSize(QSize size) = 0;
};

struct ShareableDisplay {
    std::uint32_t displayID = 0;
};

struct ShareableApplication {
    std::int64_t processID = 0;
};

/// What can be captured at one moment.
struct ShareableContent {
    std::vector<ShareableDisplay> displays;
    std::vector<ShareableApplication> applications;
};

/// The screen capture of the running desktop.
class CaptureService {
public:
    virtual ~CaptureService() = default;

    /// True when this process may capture the screen; never prompts.
    virtual bool preflightAccess() = 0;
    /// Asks the desktop to prompt the user for capture access; the answer comes later, if at all.
    virtual void requestAccess() = 0;

    /// The display's current size in pixels; empty when there is no such display.
    virtual QSize displayPixelSize(std::uint32_t displayID) = 0;

    /// Completes, on the main thread on a later turn, with what can be captured, or nothing on an
    /// error. Only windows on screen count.
    virtual void getShareableContent(std::function<void(std::optional<ShareableContent>)> completion) = 0;

    /// A new stream, not yet started; its stop notices go to \a delegate while it lives.
    virtual std::unique_ptr<CaptureStream> makeStream(const ContentFilter& filter,
                                                      const StreamConfiguration& configuration,
                                                      std::weak_ptr<CaptureStreamDelegate> delegate) = 0;
};

} // namespace lumbra
