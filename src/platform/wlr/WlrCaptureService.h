#pragma once

#include "platform/CaptureService.h"

#include <memory>
#include <optional>

#include <QCoreApplication>

namespace lumbra {

class Scheduler;
class WlrOutputDirectory;

/// Screen capture of the displays of a wlroots compositor (sway), each an output found by its
/// name: wlroots' screen copy into shared memory, on a thread of each stream's own, with only the
/// areas that changed scaled to the preview's size. Any client of the compositor may copy its
/// outputs; no application's windows can be left out.
class WlrCaptureService final : public CaptureService {
    Q_DECLARE_TR_FUNCTIONS(WlrCaptureService)

public:
    /// Captures the displays in \a directory on the compositor at $WAYLAND_DISPLAY, timing
    /// frames on the main loop's clock.
    explicit WlrCaptureService(std::shared_ptr<WlrOutputDirectory> directory);
    /// Times and posts frames through \a scheduler, whose clock is also read on the copying threads.
    WlrCaptureService(std::shared_ptr<WlrOutputDirectory> directory, std::shared_ptr<Scheduler> scheduler);
    ~WlrCaptureService() override;

    WlrCaptureService(const WlrCaptureService&) = delete;
    WlrCaptureService& operator=(const WlrCaptureService&) = delete;

    /// Asks the compositor once whether it lets clients copy its outputs.
    CaptureAccess preflightAccess() override;
    void requestAccess() override {}
    QSize displayPixelSize(std::uint32_t displayID) override;
    void listCapturableContent(std::function<void(std::optional<CapturableContent>)> completion) override;
    std::unique_ptr<CaptureStream> makeStream(const CaptureTarget& target, const StreamSettings& settings,
                                              std::weak_ptr<StreamStopListener> stopListener) override;

private:
    const std::shared_ptr<WlrOutputDirectory> m_directory;
    const std::shared_ptr<Scheduler> m_scheduler;
    std::optional<CaptureAccess> m_access;
};

} // namespace lumbra
