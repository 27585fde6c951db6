/*
 * Answers capture requests with failure, but in the form a working service would use: listing and
 * starting report through their completions on a later turn, and makeStream() returns a real
 * object whose start() fails.
 */
#include "platform/UnavailableCaptureService.h"

#include "platform/MainLoop.h"

namespace lumbra {

namespace {

class UnavailableCaptureStream final : public CaptureStream {
public:
    CaptureResult addFrameListener(std::weak_ptr<FrameListener>, MediaKind) override
    {
        // Reports success although no frame follows, so a caller's setup runs on and meets the
        // failure in one place, start().
        return CaptureResult::done({});
    }
    void start(std::function<void(CaptureResult)> completion) override
    {
        // The lambda owns the completion and does not capture the stream, so the stream may be
        // destroyed before it runs.
        MainLoop::later([completion = std::move(completion)] {
            completion(CaptureResult::failed(CaptureError{QStringLiteral("No display server to capture")}));
        });
    }
    void stop(std::function<void()> completion) override { MainLoop::later(std::move(completion)); }
    void setOutputSize(QSize) override {}
};

} // namespace

void UnavailableCaptureService::listCapturableContent(
    std::function<void(std::optional<CapturableContent>)> completion)
{
    // nullopt says the content could not be told, unlike an empty CapturableContent.
    MainLoop::later([completion = std::move(completion)] { completion(std::nullopt); });
}

std::unique_ptr<CaptureStream> UnavailableCaptureService::makeStream(const CaptureTarget&,
                                                                     const StreamSettings&,
                                                                     std::weak_ptr<StreamStopListener>)
{
    return std::make_unique<UnavailableCaptureStream>();
}

} // namespace lumbra
