#pragma once

#include "platform/CaptureService.h"
#include "platform/FrameListeners.h"

#include <memory>
#include <optional>
#include <string>

namespace lumbra {

class DamageFeed;
class MonitorPoll;
class MonitorCapture;

/// A capture stream of one RandR monitor of an X server. Each start opens a connection of its
/// own, so its events and replies are read by nobody else and everything it made on the server
/// goes when it stops; where the screen changes comes from the \a damage feed the process shares, and
/// where its monitor is from the \a monitors poll.
class X11CaptureStream final : public CaptureStream {
public:
    /// Streams from the server named by \a displayName ($DISPLAY when there is none).
    X11CaptureStream(std::optional<std::string> displayName, std::shared_ptr<DamageFeed> damage,
                     std::shared_ptr<MonitorPoll> monitors, const CaptureTarget& target,
                     const StreamSettings& settings, std::weak_ptr<StreamStopListener> stopListener);
    ~X11CaptureStream() override;

    X11CaptureStream(const X11CaptureStream&) = delete;
    X11CaptureStream& operator=(const X11CaptureStream&) = delete;

    CaptureResult addFrameListener(std::weak_ptr<FrameListener> listener, MediaKind kind) override;
    void start(std::function<void(CaptureResult)> completion) override;
    void stop(std::function<void()> completion) override;
    void setOutputSize(QSize size) override;

private:
    void stopped(const QString& why);

    const std::optional<std::string> m_displayName;
    const std::shared_ptr<DamageFeed> m_damage;
    const std::shared_ptr<MonitorPoll> m_monitors;
    const CaptureTarget m_target;
    const StreamSettings m_settings;
    const std::weak_ptr<StreamStopListener> m_stopListener;
    FrameListeners m_listeners;
    QSize m_outputSize;
    std::unique_ptr<MonitorCapture> m_capture;
};

} // namespace lumbra
