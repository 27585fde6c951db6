#pragma once

#include "capture/CaptureContext.h"
#include "capture/FrameReceiver.h"
#include "display/VirtualDisplay.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QSize>
#include <QString>

namespace lumbra {

/// The capture of one preview: checks the capture access, waits until the display runs at its
/// configured size, finds it among the capturable displays, starts a stream into the receiver,
/// and restarts it after failures, stalls and wakes. Its status text is what the preview shows
/// over its picture. Everything runs on the main thread; a run waits on the main queue, so other
/// work goes on in between.
class CaptureLifecycle final : public QObject {
    Q_OBJECT

public:
    static constexpr Scheduler::Duration pollInterval{250};
    static constexpr int resolutionAttempts = 40;
    static constexpr int displayLookups = 20;
    static constexpr Scheduler::Duration watchdogInterval{30000};
    static constexpr Scheduler::Duration stallLimit{120000};
    static constexpr Scheduler::Duration failureRestartDelay{5000};
    static constexpr Scheduler::Duration stopRestartDelay{2000};
    static constexpr Scheduler::Duration wakeRestartDelay{2000};

    explicit CaptureLifecycle(CaptureContext& context, QObject* parent = nullptr);
    ~CaptureLifecycle() override;

    /// Begins capturing \a display, replacing any stream. While a run is in progress only the
    /// display to restart with is updated.
    void start(const std::shared_ptr<VirtualDisplay>& display);
    /// Takes the stream out and stops it.
    void stopStream();
    /// Replaces any pending restart by one that starts again after \a delay.
    void scheduleRestart(Scheduler::Duration delay);
    /// The reconnect command: the pending restart is dropped and the capture started again at
    /// once, if the display still exists.
    void reconnect();
    /// The preview closes: no restart, watchdog or wake handling is left, and the stream stops.
    void close();

    /// The size the picture is shown at, in device pixels; passed to every stream.
    void setOutputSize(QSize size);

    // Watchdog: installed by the first start, removed by close().
    void startWatchdog();
    void watchdogTick();

    FrameReceiver& receiver() const { return *m_receiver; }
    const QString& statusText() const { return m_statusText; }
    bool isStatusVisible() const { return m_statusVisible; }
    bool isClosed() const { return m_isClosed; }
    bool isStarting() const { return m_run != nullptr; }
    bool hasStream() const { return m_stream != nullptr; }
    bool hasWatchdog() const { return m_watchdog != nullptr; }
    std::shared_ptr<VirtualDisplay> currentDisplay() const { return m_currentDisplay.lock(); }

    // The status texts. Without capture access the backend's advice is shown; these two only where
    // it gives none.
    static QString connectingText();
    static QString permissionRequiredText();
    static QString preparingText();
    static QString resolutionNotAppliedText(QSize current);
    static QString displayMissingText(std::uint32_t displayID);
    static QString reconnectingText();
    static QString captureFailedText();
    static QString refreshRateText(double refreshRate);

    /// The whole-hertz rate a stream is configured with (halves away from zero), or nothing when
    /// \a refreshRate is not finite or does not fit a 32-bit time scale.
    static std::optional<std::int32_t> wholeRefresh(double refreshRate);
    /// max(refresh, 1) frames a second.
    static FrameRate frameRateFor(std::int32_t refresh);

signals:
    /// The status text or its visibility changed.
    void statusChanged();

private:
    struct Run;

    void showStatus(const QString& text);
    void hideStatus();
    /// Whether \a run is the one in progress; a step of another, or of none, does nothing.
    bool isCurrent(const std::weak_ptr<Run>& run) const;
    // The steps of the run in progress.
    void runCapture();
    void waitForResolution(int attempt);
    void lookUpDisplay(int lookup);
    void startStream(const std::vector<std::int64_t>& ownProcesses);
    void finishStart(std::shared_ptr<CaptureStream> stream);
    /// Stops \a stream, one of the settling ones, and lets it go once stopped; then \a then, if set.
    void stopSettling(std::shared_ptr<CaptureStream> stream, std::function<void()> then);
    void settled(const std::shared_ptr<CaptureStream>& stream);
    void fail();
    void endRun() { m_run.reset(); }

    CaptureContext& m_context;
    std::shared_ptr<FrameReceiver> m_receiver;
    std::shared_ptr<CaptureStream> m_stream;
    /// Streams starting or stopping, kept here rather than by their completions, which Qt may
    /// destroy unrun when the program ends; destroying a stream stops it.
    std::vector<std::shared_ptr<CaptureStream>> m_settling;
    std::weak_ptr<VirtualDisplay> m_currentDisplay;
    bool m_isClosed = false;
    /// The run in progress, if any.
    std::shared_ptr<Run> m_run;
    std::shared_ptr<WorkItem> m_restartWork;
    std::unique_ptr<RepeatingTimer> m_watchdog;
    std::vector<std::unique_ptr<WakeObservation>> m_wakeObservers;
    QSize m_outputSize;
    QString m_statusText;
    bool m_statusVisible = true;
};

} // namespace lumbra
