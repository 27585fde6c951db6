/*
 * Runs one monitor's capture for a client: start() turns the target and settings into a
 * MonitorCapture, whose frames go to the listeners and whose end goes to the stop listener.
 * m_capture is the state of the stream: set means started, null means it can be started.
 * Completions are handed to MainLoop::later rather than called from within start() or stop().
 */
#include "platform/x11/X11CaptureStream.h"

#include "platform/MainLoop.h"
#include "platform/x11/MonitorCapture.h"

#include <algorithm>

#include <QCoreApplication>

namespace lumbra {

X11CaptureStream::X11CaptureStream(std::optional<std::string> displayName, std::shared_ptr<DamageFeed> damage,
                                   std::shared_ptr<MonitorPoll> monitors, const CaptureTarget& target,
                                   const StreamSettings& settings,
                                   std::weak_ptr<StreamStopListener> stopListener)
    : m_displayName(std::move(displayName)), m_damage(std::move(damage)), m_monitors(std::move(monitors)),
      m_target(target), m_settings(settings), m_stopListener(std::move(stopListener))
{}

X11CaptureStream::~X11CaptureStream() = default;

CaptureResult X11CaptureStream::addFrameListener(std::weak_ptr<FrameListener> listener, MediaKind kind)
{
    // There is no sound to capture; such a listener is accepted and gets nothing.
    m_listeners.add(std::move(listener), kind);
    return CaptureResult::done({});
}

void X11CaptureStream::start(std::function<void(CaptureResult)> completion)
{
    // A second start fails without touching the capture that runs.
    if (m_capture) {
        MainLoop::later([completion = std::move(completion)] {
            completion(CaptureResult::failed(CaptureError{QStringLiteral("Already capturing")}));
        });
        return;
    }
    MonitorCapture::Settings settings;
    settings.monitor = m_target.displayID;
    settings.minimumInterval =
        std::chrono::duration_cast<MonitorCapture::Clock::duration>(m_settings.maxFrameRate.interval());
    settings.showsCursor = m_settings.showsCursor;
    const qint64 self = QCoreApplication::applicationPid();
    // Of the processes to hide only this one counts; other ids in the list change nothing here.
    settings.hidesOwnWindows = std::find(m_target.hiddenProcessIDs.begin(), m_target.hiddenProcessIDs.end(),
                                         self) != m_target.hiddenProcessIDs.end();
    // A size set before the start is applied from the beginning.
    settings.outputSize = m_outputSize;

    // The handlers run from the capture, which this stream owns, so they never outlive it.
    MonitorCapture::Opened opened = MonitorCapture::open(
        m_displayName ? m_displayName->c_str() : nullptr, m_damage, m_monitors, settings,
        [this](FrameStatus status, const FrameSurfacePtr& surface) { m_listeners.tell(status, surface); },
        [this](const QString& why) { stopped(why); });
    if (!opened) {
        MainLoop::later([completion = std::move(completion), error = opened.reason()] {
            completion(CaptureResult::failed(CaptureError{error}));
        });
        return;
    }
    // Stored before begin(), so the stream already owns the capture when frames start.
    m_capture = std::move(opened.value());
    // Posted before the first frame, so the caller hears of the start first.
    MainLoop::later([completion = std::move(completion)] { completion(CaptureResult::done({})); });
    m_capture->begin();
}

void X11CaptureStream::stop(std::function<void()> completion)
{
    // The capture is destroyed before the completion is posted. Without one this does nothing, and
    // the completion is still called.
    m_capture.reset();
    MainLoop::later(std::move(completion));
}

void X11CaptureStream::setOutputSize(QSize size)
{
    // Kept also while a capture runs, so that the next start uses the same size.
    m_outputSize = size;
    if (m_capture)
        m_capture->setOutputSize(size);
}

void X11CaptureStream::stopped(const QString& why)
{
    // The stream does not keep its listener alive, and one that is gone is not told. m_capture is
    // left as it is: this runs from a handler the capture calls, and start() goes on refusing
    // until stop() has cleared it.
    if (const std::shared_ptr<StreamStopListener> stopListener = m_stopListener.lock())
        stopListener->streamStopped(CaptureError{why});
}

} // namespace lumbra
