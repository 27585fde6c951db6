#pragma once

#include "model/Result.h"
#include "platform/CaptureService.h"
#include "platform/FramePacer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QTimer>

#include <xcb/xcb.h>

class QSocketNotifier;

namespace lumbra {

class DamageFeed;
class MonitorPoll;
class ActiveMonitors;
class RootScaler;
class SurfaceRing;
class X11FrameSurface;
class XcbConnection;

/// Captures one RandR monitor over a connection of its own, all on the main thread: the changes
/// the process's DamageFeed reports on the monitor decide when a frame is due, the picture is
/// scaled in the X server
/// and only the result comes over, with every request answered asynchronously through a socket
/// notifier, so the main thread never waits for the server. Frames and the stop notice are handed
/// to the callbacks at the end of the turn that produced them.
class MonitorCapture final : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds idleInterval{1000};

    struct Settings {
        std::uint32_t monitor = 0; ///< the atom of the monitor's name
        Clock::duration minimumInterval = std::chrono::milliseconds(16);
        bool showsCursor = true;
        bool hidesOwnWindows = false;
        QSize outputSize;
    };
    using FrameHandler = std::function<void(FrameStatus, const FrameSurfacePtr&)>;
    using StopHandler = std::function<void(const QString&)>;

    using Opened = Result<std::unique_ptr<MonitorCapture>>;

    /// Connects to \a displayName (nullptr: $DISPLAY) and prepares the capture; fails, saying why,
    /// when the server or the monitor is missing or lacks what is needed.
    static Opened open(const char* displayName, std::shared_ptr<DamageFeed> damage,
                       std::shared_ptr<MonitorPoll> monitors, const Settings& settings, FrameHandler onFrame,
                       StopHandler onStop);
    ~MonitorCapture() override;

    /// Starts producing frames, from the next turn of the event loop on.
    void begin();
    void setOutputSize(QSize size);

private:
    struct PendingFrame;
    struct Notice {
        FrameStatus status;
        FrameSurfacePtr surface;
    };

    MonitorCapture(std::unique_ptr<XcbConnection> connection, std::shared_ptr<DamageFeed> damage,
                   std::shared_ptr<MonitorPoll> monitors, std::unique_ptr<RootScaler> scaler,
                   bool sharedMemory, std::uint8_t randrEvent, const QRect& monitor, const Settings& settings,
                   FrameHandler onFrame, StopHandler onStop);

    void pump();
    bool drain();
    void handleEvent(const xcb_generic_event_t& event);
    void damaged(const QRegion& area);
    void maybeCapture();
    void capture(Clock::time_point now);
    bool pollFrame();
    void finishFrame();
    void queryMonitors();
    bool pollMonitors();
    void applyGeometry(const QRect& monitor);
    // What a look at the monitors found: the monitor moved, changed size, or went.
    void monitorsAnswered(const ActiveMonitors& monitors);
    // The same from the shared poll, outside this capture's own turn.
    void monitorsPolled(const ActiveMonitors& monitors);
    void idleTick();
    void post(FrameStatus status, FrameSurfacePtr surface);
    void fail(const QString& why);
    void handOver();
    const QRegion& ownArea();
    std::vector<QRect> blackened();

    std::unique_ptr<XcbConnection> m_connection;
    std::shared_ptr<DamageFeed> m_damage;
    int m_damageSubscription = 0;
    std::shared_ptr<MonitorPoll> m_monitors;
    // 0 while the shared poll does not serve this capture, which then asks for itself.
    int m_monitorSubscription = 0;
    std::unique_ptr<RootScaler> m_scaler;
    std::unique_ptr<SurfaceRing> m_ring;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_paceTimer;
    QTimer m_idleTimer;

    const std::uint8_t m_randrEvent;
    QRect m_monitor;
    Settings m_settings;
    FrameHandler m_onFrame;
    StopHandler m_onStop;

    bool m_dirty = true;
    QRegion m_changed; ///< root pixels changed since the last frame
    bool m_stopped = false;
    FramePacer m_pacer;
    Clock::time_point m_lastMonitorQuery;
    std::unique_ptr<PendingFrame> m_frame;
    std::optional<unsigned int> m_monitorQuery;
    std::optional<QRegion> m_ownArea;
    std::vector<Notice> m_outbox;
    std::optional<QString> m_stopNotice;
};

} // namespace lumbra
