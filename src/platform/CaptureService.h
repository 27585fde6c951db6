#pragma once

#include "model/Result.h"
#include "platform/FrameRate.h"
#include "platform/FrameSurface.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>

namespace lumbra {

/// What a stream carries; only video is ever captured, an audio listener hears nothing.
enum class MediaKind { Video, Audio };

/// What a frame brings: a new picture, or word that nothing changed since the last one.
enum class FrameStatus { Complete, Idle };

/// One frame that a stream hands its listeners.
struct CapturedFrame {
    bool isValid = true;
    /// Idle unless a stream says otherwise, so that a frame nobody described shows nothing.
    FrameStatus status = FrameStatus::Idle;
    /// The picture; null when the frame carries none.
    FrameSurfacePtr surface;
};

/// Why a capture request failed or a stream stopped.
struct CaptureError {
    QString message;
};

/// Whether a step of a stream worked, or its error.
using CaptureResult = Result<Done, CaptureError>;

/// Hears every frame of the streams it is added to, on the main thread.
class FrameListener {
public:
    virtual ~FrameListener() = default;
    virtual void frameArrived(const CapturedFrame& frame, MediaKind kind) = 0;
};

/// Learns that a stream stopped by itself. May be called on any thread.
class StreamStopListener {
public:
    virtual ~StreamStopListener() = default;
    virtual void streamStopped(const CaptureError& error) = 0;
};

/// What a stream captures: one display, without the windows of the given processes.
struct CaptureTarget {
    std::uint32_t displayID = 0;
    std::vector<std::int64_t> hiddenProcessIDs;
};

struct StreamSettings {
    static constexpr std::uint32_t pixelFormatBGRA = 0x42475241; // 'BGRA'

    std::uint32_t width = 0; ///< the display's size in pixels
    std::uint32_t height = 0;
    FrameRate maxFrameRate;
    std::uint32_t pixelFormat = pixelFormatBGRA;
    int queueDepth = 3;
    bool showsCursor = true;
    friend bool operator==(const StreamSettings&, const StreamSettings&) = default;
};

/// One capture stream of one display. Completions and outputs arrive on the main thread, on a
/// later turn, never inside the call that asked for them, so a completion may release the stream.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;

    /// Adds \a listener for frames of \a kind; an error when it cannot be added.
    virtual CaptureResult addFrameListener(std::weak_ptr<FrameListener> listener, MediaKind kind) = 0;
    /// Completes with success once frames will flow.
    virtual void start(std::function<void(CaptureResult)> completion) = 0;
    /// Completes once the stream has stopped; a failure to stop is not reported.
    virtual void stop(std::function<void()> completion) = 0;

    /// The size, in device pixels, that the pictures are shown at. A stream that can scale on the
    /// server delivers pictures of about this size (aspect kept) instead of the display's full size;
    /// an empty size asks for the full size.
    virtual void setOutputSize(QSize size) = 0;
};

struct CapturableDisplay {
    std::uint32_t displayID = 0;
};

/// A client of the display server whose windows a stream may leave out.
struct ClientProcess {
    std::int64_t processID = 0;
};

/// What can be captured at one moment.
struct CapturableContent {
    std::vector<CapturableDisplay> displays;
    std::vector<ClientProcess> clients;
};

/// Whether this process may capture the screen and, when it may not, what the user can do.
struct CaptureAccess {
    bool granted = true;
    /// Why not and what to do, in a sentence or two for the user; empty where the backend has no
    /// words of its own, and the general ones are shown.
    QString advice;
    /// Whether the desktop's settings are where the access is given, so opening them helps.
    bool grantedInSettings = true;
    /// Whether a new start of the program can have what this one was refused once the user did
    /// what the advice says. An X connection keeps the trust it was made with, and a restart
    /// inherits it, so there it cannot.
    bool restartHelps = true;

    /// A refusal with \a advice that neither the desktop's settings nor a restart can lift.
    static CaptureAccess refused(QString advice, bool restartHelps = false)
    {
        return CaptureAccess{false, std::move(advice), false, restartHelps};
    }
    explicit operator bool() const { return granted; }
};

/// The screen capture of the running desktop.
class CaptureService {
public:
    virtual ~CaptureService() = default;

    /// Whether this process may capture the screen; never prompts.
    virtual CaptureAccess preflightAccess() = 0;
    /// Asks the desktop to prompt the user for capture access; the answer comes later, if at all.
    virtual void requestAccess() = 0;

    /// The display's current size in pixels; empty when there is no such display.
    virtual QSize displayPixelSize(std::uint32_t displayID) = 0;

    /// Completes, on the main thread on a later turn, with what can be captured, or nothing on an
    /// error. Only windows on screen count.
    virtual void listCapturableContent(std::function<void(std::optional<CapturableContent>)> completion) = 0;

    /// A new stream, not yet started; its stop notices go to \a stopListener while it lives.
    virtual std::unique_ptr<CaptureStream> makeStream(const CaptureTarget& target,
                                                      const StreamSettings& settings,
                                                      std::weak_ptr<StreamStopListener> stopListener) = 0;
};

} // namespace lumbra
