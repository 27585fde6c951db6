#pragma once

#include "platform/CaptureService.h"

#include <memory>
#include <optional>
#include <string>

namespace lumbra {

class DamageFeed;
class MonitorPoll;
class XcbConnection;

/// Screen capture on an X server: every active RandR monitor can be captured, and no permission
/// is asked for; a client the server does not trust is refused elsewhere, since it sees no RandR.
/// Each stream talks to the server over a connection of its own; all of them learn where the
/// screen changed from one DamageFeed.
class X11CaptureService final : public CaptureService {
public:
    /// Connects to \a displayName (nullptr: $DISPLAY); nullptr when there is no server or it lacks
    /// RandR 1.5.
    static std::unique_ptr<X11CaptureService> connect(const char* displayName = nullptr);
    ~X11CaptureService() override;

    X11CaptureService(const X11CaptureService&) = delete;
    X11CaptureService& operator=(const X11CaptureService&) = delete;

    // Made only where the screen can be read (see X11Services::connectCapture).
    CaptureAccess preflightAccess() override { return {}; }
    void requestAccess() override {}
    QSize displayPixelSize(std::uint32_t displayID) override;
    void listCapturableContent(std::function<void(std::optional<CapturableContent>)> completion) override;
    std::unique_ptr<CaptureStream> makeStream(const CaptureTarget& target, const StreamSettings& settings,
                                              std::weak_ptr<StreamStopListener> stopListener) override;

private:
    X11CaptureService(std::optional<std::string> displayName, std::unique_ptr<XcbConnection> connection);

    const std::optional<std::string> m_displayName;
    const std::unique_ptr<XcbConnection> m_connection;
    // Shared with the streams, which may outlive the service.
    const std::shared_ptr<DamageFeed> m_damage;
    // One look at the monitors a second for all the streams.
    const std::shared_ptr<MonitorPoll> m_monitors;
};

} // namespace lumbra
