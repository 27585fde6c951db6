#include "platform/gnome/GnomeCaptureStream.h"

#include "platform/MainLoop.h"
#include "platform/ScaledFrameSink.h"
#include "platform/gnome/GnomeDisplayDirectory.h"
#include "platform/gnome/SinkClaims.h"
#include "platform/pipewire/PipeWireStream.h"

namespace lumbra {

GnomeCaptureStream::GnomeCaptureStream(std::shared_ptr<GnomeDisplayDirectory> directory,
                                       std::shared_ptr<SinkClaims> claims,
                                       std::shared_ptr<Scheduler> scheduler, const CaptureTarget& target,
                                       const StreamSettings& settings,
                                       std::weak_ptr<StreamStopListener> stopListener)
    : m_directory(std::move(directory)), m_claims(std::move(claims)), m_displayID(target.displayID),
      m_outlet(std::move(scheduler),
               std::chrono::duration_cast<Scheduler::Clock::duration>(settings.maxFrameRate.interval()),
               std::move(stopListener))
{}

GnomeCaptureStream::~GnomeCaptureStream()
{
    // Before the outlet goes: once detached, PipeWire's thread posts nothing more to it.
    detach();
}

CaptureResult GnomeCaptureStream::addFrameListener(std::weak_ptr<FrameListener> listener, MediaKind kind)
{
    m_outlet.addListener(std::move(listener), kind);
    return CaptureResult::done({});
}

void GnomeCaptureStream::start(std::function<void(CaptureResult)> completion)
{
    if (m_outlet.sink()) {
        MainLoop::later([completion = std::move(completion)] {
            completion(CaptureResult::failed(CaptureError{QStringLiteral("Already capturing")}));
        });
        return;
    }
    const std::shared_ptr<PipeWireStream> source = m_directory->streamOf(m_displayID).lock();
    if (!source) {
        MainLoop::later([completion = std::move(completion), id = m_displayID] {
            completion(CaptureResult::failed(CaptureError{QStringLiteral("Display %1 is gone").arg(id)}));
        });
        return;
    }
    // The check is the outlet's, which this stream owns; it goes with the run.
    const std::shared_ptr<ScaledFrameSink> sink = m_outlet.begin([this] { return beforeIdleNotice(); });
    sink->setMonitorOrigin(m_directory->originOf(m_displayID));
    m_source = source;
    // Posted before the first frame, so the caller hears of the start first.
    MainLoop::later([completion = std::move(completion)] { completion(CaptureResult::done({})); });
    m_claims->attach(*source, sink);
}

void GnomeCaptureStream::stop(std::function<void()> completion)
{
    detach();
    MainLoop::later(std::move(completion));
}

void GnomeCaptureStream::setOutputSize(QSize size)
{
    if (!m_outlet.setOutputSize(size))
        return;
    // A still display sends nothing new; its latest picture, handed over again, is redone at the
    // new size.
    if (const std::shared_ptr<PipeWireStream> source = m_source.lock())
        m_claims->feedAgain(*source, m_outlet.sink());
}

void GnomeCaptureStream::detach()
{
    if (m_outlet.sink()) {
        if (const std::shared_ptr<PipeWireStream> source = m_source.lock())
            m_claims->detach(*source, m_outlet.sink());
    }
    m_source.reset();
    m_outlet.end();
}

bool GnomeCaptureStream::beforeIdleNotice()
{
    // The display can go without a word from its stream, which is then simply destroyed.
    if (m_source.expired()) {
        m_outlet.fail(QStringLiteral("Display %1 is gone").arg(m_displayID));
        return false;
    }
    // The monitor may have been moved; the answer costs a call only after the monitors changed.
    m_outlet.sink()->setMonitorOrigin(m_directory->originOf(m_displayID));
    return true;
}

} // namespace lumbra
