#include "platform/UnavailableCaptureService.h"

#include "platform/MainLoop.h"

namespace lumbra {

namespace {

class UnavailableCaptureStream final : public CaptureStream {
public:
    std::optional<CaptureError> addStreamOutput(std::weak_ptr<CaptureStreamOutput>, StreamOutputType) override
    {
        return std::nullopt;
    }
    void startCapture(std::function<void(std::optional<CaptureError>)> completion) override
    {
        MainLoop::later([completion = std::move(completion)] {
            completion(CaptureError{QStringLiteral("No display server to capture")});
        });
    }
    void stopCapture(std::function<void()> completion) override { MainLoop::later(std::move(completion)); }
    void setOutputSize(QSize) override {}
};

} // namespace

void UnavailableCaptureService::getShareableContent(
    std::function<void(std::optional<ShareableContent>)> completion)
{
    MainLoop::later([completion = std::move(completion)] { completion(std::nullopt); });
}

std::unique_ptr<CaptureStream> UnavailableCaptureService::makeStream(const ContentFilter&,
                                                                     const StreamConfiguration&,
                                                                     std::weak_ptr<CaptureStreamDelegate>)
{
    return std::make_unique<UnavailableCaptureStream>();
}

} // namespace lumbra
