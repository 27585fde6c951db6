#include "platform/x11/X11CaptureStream.h"

#include "platform/MainLoop.h"
#include "platform/x11/MonitorCapture.h"

#include <algorithm>

#include <QCoreApplication>

namespace lumbra {

X11CaptureStream::X11CaptureStream(std::optional<std::string> displayName, std::shared_ptr<DamageFeed> damage,
                                   std::shared_ptr<MonitorPoll> monitors, const ContentFilter& filter,
                                   const StreamConfiguration& configuration,
                                   std::weak_ptr<CaptureStreamDelegate> delegate)
    : m_displayName(std::move(displayName)), m_damage(std::move(damage)), m_monitors(std::move(monitors)),
      m_filter(filter), m_configuration(configuration), m_delegate(std::move(delegate))
{}

X11CaptureStream::~X11CaptureStream() = default;

std::optional<CaptureError> X11CaptureStream::addStreamOutput(std::weak_ptr<CaptureStreamOutput> output,
                                                              StreamOutputType type)
{
    // There is no sound to capture; such an output is accepted and gets nothing.
    if (type == StreamOutputType::Screen)
        m_outputs.push_back(std::move(output));
    return std::nullopt;
}

void X11CaptureStream::startCapture(std::function<void(std::optional<CaptureError>)> completion)
{
    if (m_capture) {
        MainLoop::later([completion = std::move(completion)] {
            completion(CaptureError{QStringLiteral("Already capturing")});
        });
        return;
    }
    MonitorCapture::Settings settings;
    settings.monitor = m_filter.displayID;
    settings.minimumInterval = std::chrono::duration_cast<MonitorCapture::Clock::duration>(
        m_configuration.minimumFrameInterval.duration());
    settings.showsCursor = m_configuration.showsCursor;
    const qint64 self = QCoreApplication::applicationPid();
    settings.hidesOwnWindows =
        std::find(m_filter.excludedProcessIDs.begin(), m_filter.excludedProcessIDs.end(), self) !=
        m_filter.excludedProcessIDs.end();
    settings.outputSize = m_outputSize;

    QString error;
    // The handlers run from the capture, which this stream owns, so they never outlive it.
    m_capture = MonitorCapture::open(
        m_displayName ? m_displayName->c_str() : nullptr, m_damage, m_monitors, settings,
        [this](FrameStatus status, const FrameSurfacePtr& surface) { deliver(status, surface); },
        [this](const QString& why) { stopped(why); }, error);
    if (!m_capture) {
        MainLoop::later([completion = std::move(completion), error] { completion(CaptureError{error}); });
        return;
    }
    // Posted before the first frame, so the caller hears of the start first.
    MainLoop::later([completion = std::move(completion)] { completion(std::nullopt); });
    m_capture->begin();
}

void X11CaptureStream::stopCapture(std::function<void()> completion)
{
    m_capture.reset();
    MainLoop::later(std::move(completion));
}

void X11CaptureStream::setOutputSize(QSize size)
{
    m_outputSize = size;
    if (m_capture)
        m_capture->setOutputSize(size);
}

void X11CaptureStream::deliver(FrameStatus status, const FrameSurfacePtr& surface)
{
    SampleBuffer buffer;
    buffer.attachments = std::vector<QVariantMap>{QVariantMap{
        {QString::fromLatin1(SampleBuffer::frameStatusKey), QVariant::fromValue(qint64(status))}}};
    buffer.imageSurface = surface;
    // Copied: an output may add or drop outputs of this stream while it is told.
    const std::vector<std::weak_ptr<CaptureStreamOutput>> outputs = m_outputs;
    for (const std::weak_ptr<CaptureStreamOutput>& weak : outputs) {
        if (const std::shared_ptr<CaptureStreamOutput> output = weak.lock())
            output->streamDidOutputSampleBuffer(buffer, StreamOutputType::Screen);
    }
}

void X11CaptureStream::stopped(const QString& why)
{
    if (const std::shared_ptr<CaptureStreamDelegate> delegate = m_delegate.lock())
        delegate->streamDidStopWithError(CaptureError{why});
}

} // namespace lumbra
