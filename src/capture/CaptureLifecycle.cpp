/*
 * Drives a preview's capture as a chain of steps, each of which hands over to the next directly or
 * through a callback. m_run stands for the chain in progress: while it is set, start() begins no
 * second one, and the callbacks that carry the chain on to a stream drop out once it is no longer
 * theirs. Each way a chain can finish, with a stream or without, goes through endRun(). m_stream
 * is filled only after a successful start. Stops, failures and wakes lead back to start() through
 * the single pending restart, and the watchdog picks up outcomes that scheduled none, since it
 * finds neither a run nor a stream.
 */
#include "capture/CaptureLifecycle.h"

#include "model/LogCategories.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QCoreApplication>
#include <QPointer>

namespace lumbra {

namespace {

// startWatchdog() installs one observer for each of these.
constexpr WakeEvent wakeEvents[] = {WakeEvent::ResumedFromSleep, WakeEvent::ScreenSaverEnded,
                                    WakeEvent::SessionActivated};

} // namespace

/// The fixed inputs of one capture run; the lifecycle holds it, and so the display, until the run
/// ends. The steps' completions hold it weakly: Qt may keep one unrun until the program's very end,
/// past the displays' release.
struct CaptureLifecycle::Run {
    std::shared_ptr<VirtualDisplay> display;
    std::uint32_t displayID = 0;
    // Whole hertz from wholeRefresh(); may be zero or negative, which frameRateFor() raises to 1.
    std::int32_t refresh = 0;

    // Asks for the live size at each call, so the same run can fail this check now and pass it 250
    // ms later. Both sides are in pixels.
    bool matches(CaptureService& service) const
    {
        const QSize size = service.displayPixelSize(displayID);
        return size.width() == display->config().width && size.height() == display->config().height;
    }
};

CaptureLifecycle::CaptureLifecycle(CaptureContext& context, QObject* parent)
    : QObject(parent), m_context(context), m_receiver(std::make_shared<FrameReceiver>(context.scheduler)),
      m_statusText(connectingText())
{
    // The receiver outlives the single streams, so this one handler serves each of them. After
    // close() the restart it asks for is refused by scheduleRestart().
    m_receiver->setOnStop([self = QPointer<CaptureLifecycle>(this)](const CaptureError&) {
        if (!self)
            return;
        // The dead stream stays until the restart's start() takes it out.
        self->showStatus(reconnectingText());
        self->scheduleRestart(stopRestartDelay);
    });
}

CaptureLifecycle::~CaptureLifecycle()
{
    if (m_restartWork)
        m_restartWork->cancel();
}

void CaptureLifecycle::start(const std::shared_ptr<VirtualDisplay>& display)
{
    // Stored before the m_run check, so a call during a run still decides which display the next
    // restart uses. The reference is weak: between runs the lifecycle does not keep a display
    // alive.
    m_currentDisplay = display;
    m_isClosed = false;
    // Also ahead of the early returns: a start that ends without a run, for lack of access or a
    // usable rate, relies on the watchdog for its next try.
    startWatchdog();
    if (m_run)
        return;
    stopStream();

    const std::optional<std::int32_t> refresh = wholeRefresh(display->config().refreshRate);
    if (!refresh) {
        // A stored rate that no stream can be given; the watchdog tries again, as after any failure.
        showStatus(refreshRateText(display->config().refreshRate));
        return;
    }
    const CaptureAccess access = m_context.captureService.preflightAccess();
    if (access) {
        // Set before the first step is posted, so isStarting() holds at once and a second start()
        // in between finds the run.
        m_run = std::make_shared<Run>(Run{display, display->displayID(), *refresh});
        m_context.scheduler.post([self = QPointer<CaptureLifecycle>(this), run = std::weak_ptr<Run>(m_run)] {
            if (self && self->isCurrent(run))
                self->runCapture();
        });
        return;
    }
    // The flag sits in the shared context, so access is requested once per program run, however
    // many previews start or retry. No run was created here; the next watchdog tick checks the
    // access again.
    if (!m_context.didRequestCaptureAccess) {
        m_context.didRequestCaptureAccess = true;
        m_context.captureService.requestAccess();
    }
    showStatus(access.advice.isEmpty() ? permissionRequiredText() : access.advice);
}

// Compares ownership instead of locking. A weak reference keeps its control block even after the
// run is gone, so a later run can't be mistaken for an earlier one, as could happen with a reused
// address.
bool CaptureLifecycle::isCurrent(const std::weak_ptr<Run>& run) const
{
    return m_run && !run.owner_before(m_run) && !m_run.owner_before(run);
}

void CaptureLifecycle::runCapture()
{
    showStatus(preparingText());
    waitForResolution(0);
}

// Polls by posting itself again with the next attempt number. Attempts 0 to 39 wait 250 ms each,
// about 10 s in all, and attempt 40 only makes the final check. Settings are applied again at
// attempts 4, 12, 20, 28 and 36; 4 × 250 ms gives the first at 1 s.
void CaptureLifecycle::waitForResolution(int attempt)
{
    CaptureService& service = m_context.captureService;
    const Run& run = *m_run;
    if (attempt < resolutionAttempts && !run.matches(service)) {
        // About 1, 3, 5, 7 and 9 s into the wait.
        if (attempt % 8 == 4)
            run.display->display().applySettings(run.display->settings());
        m_context.scheduler.postAfter(pollInterval, [self = QPointer<CaptureLifecycle>(this),
                                                     weak = std::weak_ptr<Run>(m_run), attempt] {
            if (self && self->isCurrent(weak))
                self->waitForResolution(attempt + 1);
        });
        return;
    }
    if (!run.matches(service)) {
        // The run is read for the message before endRun() releases it. No restart is scheduled, so
        // the next try is left to the watchdog.
        showStatus(resolutionNotAppliedText(service.displayPixelSize(run.displayID)));
        endRun();
        return;
    }
    lookUpDisplay(0);
}

// No list at all counts as a failure and goes to fail(); a list without the display is asked for
// again, up to 20 times.
void CaptureLifecycle::lookUpDisplay(int lookup)
{
    m_context.captureService.listCapturableContent([self = QPointer<CaptureLifecycle>(this),
                                                    weak = std::weak_ptr<Run>(m_run),
                                                    lookup](std::optional<CapturableContent> content) {
        if (!self || !self->isCurrent(weak))
            return;
        const std::uint32_t displayID = self->m_run->displayID;
        if (!content) {
            self->fail();
            return;
        }
        const bool found = std::any_of(content->displays.begin(), content->displays.end(),
                                       [&](const CapturableDisplay& d) { return d.displayID == displayID; });
        if (found) {
            // Stays empty if this program is not among the listed clients.
            std::vector<std::int64_t> own;
            const std::int64_t pid = QCoreApplication::applicationPid();
            for (const ClientProcess& client : content->clients) {
                if (client.processID == pid)
                    own.push_back(client.processID);
            }
            self->startStream(own);
            return;
        }
        // The wait also follows the last lookup: 20 lookups take at least 20 × 250 ms = 5 s before
        // the display is reported missing. The restart then comes another 5 s later.
        self->m_context.scheduler.postAfter(pollInterval, [self, weak, displayID, lookup] {
            if (!self || !self->isCurrent(weak))
                return;
            if (lookup + 1 < displayLookups) {
                self->lookUpDisplay(lookup + 1);
                return;
            }
            self->showStatus(displayMissingText(displayID));
            self->scheduleRestart(failureRestartDelay);
            self->endRun();
        });
    });
}

// Needs a run in progress. The receiver is handed over weakly, both as stop listener and as frame
// listener, so it is this object's m_receiver that keeps it alive.
void CaptureLifecycle::startStream(const std::vector<std::int64_t>& ownProcesses)
{
    const Run& run = *m_run;
    const CaptureTarget target{run.displayID, ownProcesses};
    StreamSettings settings;
    settings.width = static_cast<std::uint32_t>(run.display->config().width);
    settings.height = static_cast<std::uint32_t>(run.display->config().height);
    settings.maxFrameRate = frameRateFor(run.refresh);
    settings.pixelFormat = StreamSettings::pixelFormatBGRA;
    settings.queueDepth = 3;
    settings.showsCursor = true;

    auto stream = std::shared_ptr<CaptureStream>(
        m_context.captureService.makeStream(target, settings, std::weak_ptr<StreamStopListener>(m_receiver)));
    if (!stream) {
        fail();
        return;
    }
    stream->setOutputSize(m_outputSize);
    if (!stream->addFrameListener(std::weak_ptr<FrameListener>(m_receiver), MediaKind::Video)) {
        fail();
        return;
    }
    // The start completion has only a weak reference, so this entry keeps the stream alive until
    // it reports. m_stream stays empty meanwhile.
    m_settling.push_back(stream);
    stream->start([self = QPointer<CaptureLifecycle>(this),
                   weak = std::weak_ptr<CaptureStream>(stream)](CaptureResult started) {
        // Gone with this object otherwise, so nothing is left to do.
        const std::shared_ptr<CaptureStream> stream = weak.lock();
        if (!self || !stream)
            return;
        // Taken out on success and failure alike; from here the local reference holds the stream
        // until finishStart() stores it or the callback returns.
        self->settled(stream);
        if (started)
            self->finishStart(stream);
        else
            self->fail();
    });
}

void CaptureLifecycle::finishStart(std::shared_ptr<CaptureStream> stream)
{
    // close() does not cancel a run, so a stream can finish starting after the preview closed. It
    // goes back among the settling ones, because the stop completion holds it weakly too. The run
    // ends only after the stop, so a start() in between begins no second one.
    if (m_isClosed) {
        m_settling.push_back(stream);
        stopSettling(std::move(stream), [self = QPointer<CaptureLifecycle>(this)] {
            if (self)
                self->endRun();
        });
        return;
    }
    m_stream = std::move(stream);
    // Counts as a first frame. Otherwise the watchdog would measure from the previous stream's
    // last frame and could restart this one before it delivered anything.
    m_receiver->setLastFrameTime(m_context.scheduler.now());
    hideStatus();
    endRun();
}

// The completion runs \a then even when this object or the stream is gone, so \a then has to guard
// what it uses.
void CaptureLifecycle::stopSettling(std::shared_ptr<CaptureStream> stream, std::function<void()> then)
{
    stream->stop([self = QPointer<CaptureLifecycle>(this), weak = std::weak_ptr<CaptureStream>(stream),
                  then = std::move(then)] {
        const std::shared_ptr<CaptureStream> stream = weak.lock();
        if (self && stream)
            self->settled(stream);
        if (then)
            then();
    });
}

void CaptureLifecycle::settled(const std::shared_ptr<CaptureStream>& stream)
{
    std::erase(m_settling, stream);
}

void CaptureLifecycle::fail()
{
    qCDebug(lcCapture) << "capture of" << (currentDisplay() ? currentDisplay()->config().name : QString())
                       << "failed";
    // Access is checked anew, as it may have been withdrawn since start(). With access, a restart
    // follows in 5 s; without it only the text is shown, and the watchdog's next tick tries again.
    if (const CaptureAccess access = m_context.captureService.preflightAccess(); access) {
        showStatus(reconnectingText());
        scheduleRestart(failureRestartDelay);
    } else {
        showStatus(access.advice.isEmpty() ? captureFailedText() : access.advice);
    }
    endRun();
}

// Does nothing without a stream. m_stream is emptied at once, so hasStream() is false on return,
// while the stop itself is asked for later from the main queue.
void CaptureLifecycle::stopStream()
{
    if (!m_stream)
        return;
    std::shared_ptr<CaptureStream> stream = std::move(m_stream);
    m_settling.push_back(stream);
    m_context.scheduler.post(
        [self = QPointer<CaptureLifecycle>(this), weak = std::weak_ptr<CaptureStream>(stream)] {
            const std::shared_ptr<CaptureStream> stream = weak.lock();
            if (!self || !stream)
                return;
            self->settled(stream);
            self->stopSettling(stream, nullptr);
        });
}

void CaptureLifecycle::scheduleRestart(Scheduler::Duration delay)
{
    if (m_isClosed)
        return;
    if (m_restartWork)
        m_restartWork->cancel();
    qCDebug(lcCapture) << "capture of" << (currentDisplay() ? currentDisplay()->config().name : QString())
                       << "restarts in"
                       << std::chrono::duration_cast<std::chrono::milliseconds>(delay).count() << "ms";
    // The display is looked up when the delay is over, not now: the latest one given to start() is
    // used, and if it no longer exists nothing restarts.
    m_restartWork = m_context.scheduler.postAfter(delay, [self = QPointer<CaptureLifecycle>(this)] {
        if (!self || self->m_isClosed)
            return;
        if (const std::shared_ptr<VirtualDisplay> display = self->m_currentDisplay.lock())
            self->start(display);
    });
}

void CaptureLifecycle::reconnect()
{
    if (m_restartWork)
        m_restartWork->cancel();
    if (const std::shared_ptr<VirtualDisplay> display = m_currentDisplay.lock())
        start(display);
}

// A run in progress is left to go on; finishStart() sees m_isClosed and stops its stream. A later
// start() opens the preview again.
void CaptureLifecycle::close()
{
    m_isClosed = true;
    if (m_restartWork)
        m_restartWork->cancel();
    m_watchdog.reset();
    m_wakeObservers.clear();
    stopStream();
}

void CaptureLifecycle::setOutputSize(QSize size)
{
    // Kept for the streams still to come; startStream() passes it on before starting each.
    m_outputSize = size;
    if (m_stream)
        m_stream->setOutputSize(size);
}

void CaptureLifecycle::startWatchdog()
{
    // The timer and the wake observers are installed and removed together, so the timer stands for
    // both.
    if (m_watchdog)
        return;
    const QPointer<CaptureLifecycle> self(this);
    m_watchdog = m_context.scheduler.repeat(watchdogInterval, [self] {
        if (self)
            self->watchdogTick();
    });
    // One wake can raise several of these events. Each replaces the pending restart: events at 0 s
    // and 0.5 s give a single restart at 2.5 s.
    for (WakeEvent event : wakeEvents) {
        m_wakeObservers.push_back(m_context.wakeNotifier.observe(event, [self] {
            if (self)
                self->scheduleRestart(wakeRestartDelay);
        }));
    }
}

// Leaves a run in progress alone. Without a stream it restarts at once, replacing a pending
// delayed restart.
void CaptureLifecycle::watchdogTick()
{
    if (m_isClosed || m_run)
        return;
    if (!m_stream) {
        scheduleRestart(Scheduler::Duration(0));
        return;
    }
    // With a tick every 30 s and a limit of 120 s, a stall is noticed roughly 120 to 150 s after
    // the last frame.
    if (m_context.scheduler.now() - m_receiver->lastFrameTime() > stallLimit)
        scheduleRestart(Scheduler::Duration(0));
}

void CaptureLifecycle::showStatus(const QString& text)
{
    m_statusText = text;
    m_statusVisible = true;
    emit statusChanged();
}

void CaptureLifecycle::hideStatus()
{
    m_statusText.clear();
    m_statusVisible = false;
    emit statusChanged();
}

std::optional<std::int32_t> CaptureLifecycle::wholeRefresh(double refreshRate)
{
    // NaN compares false with both limits and would slip through the range check below.
    if (!std::isfinite(refreshRate))
        return std::nullopt;
    // Rounded before the range check, so 2147483647.5, which rounds to one above the maximum, is
    // refused. Converting an out-of-range double to an integer is undefined. 59.94 gives 60.
    const double whole = std::round(refreshRate); // halves away from zero
    if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(whole);
}

FrameRate CaptureLifecycle::frameRateFor(std::int32_t refresh)
{
    // A rate of 0.4 Hz arrives here as 0 and becomes 1 frame a second; 60 stays 60/1.
    return {std::max(refresh, std::int32_t(1)), 1};
}

// Each text is spelled out in its translate() call, where lupdate can find it.
QString CaptureLifecycle::connectingText()
{
    // The context is part of the lookup key. These texts are filed under DisplayPreviewView, not
    // under this class, so changing it or the wording loses the translation.
    return QCoreApplication::translate("DisplayPreviewView", "Connecting…");
}

QString CaptureLifecycle::permissionRequiredText()
{
    return QCoreApplication::translate(
        "DisplayPreviewView",
        "Screen Recording permission is required.\nGrant it with “Open System Settings” in the main "
        "window,\nthen click “Restart App”.");
}

QString CaptureLifecycle::preparingText()
{
    return QCoreApplication::translate("DisplayPreviewView", "Preparing display…");
}

QString CaptureLifecycle::resolutionNotAppliedText(QSize current)
{
    return QCoreApplication::translate(
               "DisplayPreviewView",
               "The resolution was not applied (currently %1×%2).\nRemove the display and add it again, or "
               "try a different resolution.")
        .arg(current.width())
        .arg(current.height());
}

QString CaptureLifecycle::displayMissingText(std::uint32_t displayID)
{
    return QCoreApplication::translate("DisplayPreviewView", "Display (ID %1) was not found.").arg(displayID);
}

QString CaptureLifecycle::reconnectingText()
{
    return QCoreApplication::translate("DisplayPreviewView", "Reconnecting…");
}

QString CaptureLifecycle::captureFailedText()
{
    return QCoreApplication::translate(
        "DisplayPreviewView",
        "Unable to capture the screen.\nAllow Lumbra to record the screen in your desktop's privacy "
        "settings,\nthen restart the app.");
}

QString CaptureLifecycle::refreshRateText(double refreshRate)
{
    // Reached with rates wholeRefresh() refuses, so the number can be huge or not finite; arg()
    // writes 3000000000 as 3e+09.
    return QCoreApplication::translate(
               "DisplayPreviewView",
               "The refresh rate of this display (%1 Hz) cannot be captured.\nEdit the display and choose "
               "another refresh rate.")
        .arg(refreshRate);
}

} // namespace lumbra
