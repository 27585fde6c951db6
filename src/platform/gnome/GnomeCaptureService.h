#pragma once

#include "platform/CaptureService.h"

#include <memory>

namespace lumbra {

class GnomeDisplayDirectory;
class Scheduler;
class SinkClaims;

/// Screen capture of the displays of a GNOME session: each one's pictures come over the PipeWire
/// stream that keeps it alive, which the compositor gives without asking anybody. Displays that
/// this program did not make cannot be captured, and no application's windows can be left out.
class GnomeCaptureService final : public CaptureService {
public:
    /// Captures the displays in \a directory, timing frames on the main loop's clock.
    explicit GnomeCaptureService(std::shared_ptr<GnomeDisplayDirectory> directory);
    /// Times and posts frames through \a scheduler, whose clock is also read on PipeWire's thread.
    GnomeCaptureService(std::shared_ptr<GnomeDisplayDirectory> directory,
                        std::shared_ptr<Scheduler> scheduler);
    ~GnomeCaptureService() override;

    GnomeCaptureService(const GnomeCaptureService&) = delete;
    GnomeCaptureService& operator=(const GnomeCaptureService&) = delete;

    CaptureAccess preflightAccess() override { return {}; }
    void requestAccess() override {}
    QSize displayPixelSize(std::uint32_t displayID) override;
    void listCapturableContent(std::function<void(std::optional<CapturableContent>)> completion) override;
    std::unique_ptr<CaptureStream> makeStream(const CaptureTarget& target, const StreamSettings& settings,
                                              std::weak_ptr<StreamStopListener> stopListener) override;

private:
    const std::shared_ptr<GnomeDisplayDirectory> m_directory;
    const std::shared_ptr<Scheduler> m_scheduler;
    const std::shared_ptr<SinkClaims> m_claims;
};

} // namespace lumbra
