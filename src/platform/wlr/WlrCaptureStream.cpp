/*
 * Joins a copying loop to the outlet that takes its pictures. Starting turns the display into an
 * output name, begins the outlet and creates the loop; stopping takes them down in the opposite
 * order. A loop that is not null marks the stream as started, and it stays so until end() runs,
 * even when the copying failed to start or ended by itself.
 */
#include "platform/wlr/WlrCaptureStream.h"

#include "platform/MainLoop.h"
#include "platform/ScaledFrameSink.h"
#include "platform/wlr/ScreencopyLoop.h"
#include "platform/wlr/WlrOutputDirectory.h"

namespace lumbra {

// The outlet is built from m_interval, so the class must keep declaring the interval first.
WlrCaptureStream::WlrCaptureStream(std::shared_ptr<WlrOutputDirectory> directory,
                                   std::shared_ptr<Scheduler> scheduler, const CaptureTarget& target,
                                   const StreamSettings& settings,
                                   std::weak_ptr<StreamStopListener> stopListener)
    : m_directory(std::move(directory)), m_displayID(target.displayID), m_showsCursor(settings.showsCursor),
      m_interval(std::chrono::duration_cast<Scheduler::Clock::duration>(settings.maxFrameRate.interval())),
      m_outlet(std::move(scheduler), m_interval, std::move(stopListener))
{}

WlrCaptureStream::~WlrCaptureStream()
{
    // Before the outlet goes: once the loop is gone, its thread posts nothing more to it.
    end();
}

CaptureResult WlrCaptureStream::addFrameListener(std::weak_ptr<FrameListener> listener, MediaKind kind)
{
    m_outlet.addListener(std::move(listener), kind);
    return CaptureResult::done({});
}

void WlrCaptureStream::start(std::function<void(CaptureResult)> completion)
{
    if (m_loop) {
        MainLoop::later([completion = std::move(completion)] {
            completion(CaptureResult::failed(CaptureError{QStringLiteral("Already capturing")}));
        });
        return;
    }
    const QString output = m_directory->outputNameOf(m_displayID);
    if (output.isEmpty()) {
        MainLoop::later([completion = std::move(completion), id = m_displayID] {
            completion(CaptureResult::failed(CaptureError{QStringLiteral("Display %1 is gone").arg(id)}));
        });
        return;
    }
    // The sink and the start callback have to be ready before the loop is made: its constructor
    // starts the thread, which may call either before m_loop is even assigned.
    std::shared_ptr<ScaledFrameSink> sink = m_outlet.begin();
    auto onStarted = m_outlet.awaitStart(std::move(completion));
    ScreencopyLoop::Settings loopSettings;
    loopSettings.outputName = output;
    loopSettings.showsCursor = m_showsCursor;
    loopSettings.interval = m_interval;
    m_loop = std::make_unique<ScreencopyLoop>(std::move(loopSettings), std::move(sink), std::move(onStarted));
}

void WlrCaptureStream::stop(std::function<void()> completion)
{
    // The loop is gone before the completion is posted, so no picture is copied for this run after
    // it.
    end();
    MainLoop::later(std::move(completion));
}

void WlrCaptureStream::setOutputSize(QSize size)
{
    // A still output sends nothing new; its latest picture, handed over again, is redone at the
    // new size.
    if (m_outlet.setOutputSize(size) && m_loop)
        m_loop->feedAgain();
}

void WlrCaptureStream::end()
{
    // Loop first, because its destructor guarantees that the sink gets no further call. This runs
    // at stop and again at destruction, when there may be no loop left to reset.
    m_loop.reset();
    m_outlet.end();
}

} // namespace lumbra
