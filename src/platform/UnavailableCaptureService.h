#pragma once

#include "platform/CaptureService.h"

namespace lumbra {

/// A capture service where the backend cannot capture: it finds nothing and its streams fail to
/// start. Its access answer is the backend's: granted where there is just nothing to capture, or
/// the refusal that kept the backend from capturing, with its advice.
class UnavailableCaptureService final : public CaptureService {
public:
    explicit UnavailableCaptureService(CaptureAccess access = {}) : m_access(std::move(access)) {}

    CaptureAccess preflightAccess() override { return m_access; }
    void requestAccess() override {}
    QSize displayPixelSize(std::uint32_t) override { return {}; }
    void listCapturableContent(std::function<void(std::optional<CapturableContent>)> completion) override;
    std::unique_ptr<CaptureStream> makeStream(const CaptureTarget& target, const StreamSettings& settings,
                                              std::weak_ptr<StreamStopListener> stopListener) override;

private:
    const CaptureAccess m_access;
};

} // namespace lumbra
