/*
 * Plays a capture service from a state block that the test scripts and inspects. Each stream
 * shares its own record with that state, so calls on the stream show up there and the test can
 * send frames or errors back through the record. Completions go through the scheduler rather than
 * running inside the call, unless the test holds them.
 */
#include "ScriptedCaptureService.h"

#include <QCoreApplication>

namespace lumbra::test {

namespace {

class ScriptedStream final : public CaptureStream {
public:
    ScriptedStream(Scheduler& scheduler, std::shared_ptr<ScriptedCaptureService::State> service,
                   std::shared_ptr<ScriptedCaptureService::Stream> state)
        : m_scheduler(scheduler), m_service(std::move(service)), m_state(std::move(state))
    {}
    ~ScriptedStream() override { m_state->alive = false; }

    CaptureResult addFrameListener(std::weak_ptr<FrameListener> listener, MediaKind) override
    {
        // On a scripted error the listener is not stored, so deliver() has no new target.
        if (m_service->addListenerError)
            return CaptureResult::failed(*m_service->addListenerError);
        m_state->listener = std::move(listener);
        return CaptureResult::done({});
    }

    void start(std::function<void(CaptureResult)> completion) override
    {
        // A held start leaves started false, so liveStreams() does not count the stream.
        if (m_service->holdStarts) {
            m_state->pendingStart = std::move(completion);
            return;
        }
        // The result is fixed now, and started changes before the completion runs; altering
        // startError afterwards does not affect this start.
        const std::optional<CaptureError> error = m_service->startError;
        m_state->started = !error;
        m_scheduler.post([completion = std::move(completion), error] {
            completion(error ? CaptureResult::failed(*error) : CaptureResult::done({}));
        });
    }

    void stop(std::function<void()> completion) override
    {
        m_state->stopped = true;
        m_scheduler.post(std::move(completion));
    }

    void setOutputSize(QSize size) override { m_state->outputSizes.push_back(size); }

private:
    Scheduler& m_scheduler;
    std::shared_ptr<ScriptedCaptureService::State> m_service;
    std::shared_ptr<ScriptedCaptureService::Stream> m_state;
};

} // namespace

void ScriptedCaptureService::Stream::deliver(const CapturedFrame& frame) const
{
    if (const auto target = listener.lock())
        target->frameArrived(frame, MediaKind::Video);
}

void ScriptedCaptureService::Stream::stopWithError(const CaptureError& error) const
{
    // Only notifies: stopped stays as it was, so the stream still counts as live until stop() or
    // destruction.
    if (const auto target = stopListener.lock())
        target->streamStopped(error);
}

int ScriptedCaptureService::State::liveStreams() const
{
    int count = 0;
    // The condition adds 1 or 0; a started stream that was then stopped adds 0.
    for (const auto& stream : streams)
        count += stream->alive && stream->started && !stream->stopped;
    return count;
}

ScriptedCaptureService::ScriptedCaptureService(Scheduler& scheduler)
    : m_scheduler(scheduler), m_state(std::make_shared<State>())
{}

QSize ScriptedCaptureService::displayPixelSize(std::uint32_t displayID)
{
    ++m_state->sizeQueries;
    const auto it = m_state->pixelSizes.find(displayID);
    // An id without a scripted size yields a default QSize, which is invalid, not 0x0.
    return it == m_state->pixelSizes.end() ? QSize() : it->second;
}

void ScriptedCaptureService::listCapturableContent(
    std::function<void(std::optional<CapturableContent>)> completion)
{
    ++m_state->contentQueries;
    // A held query does not call content(), and a second one replaces the completion kept from the
    // first.
    if (m_state->holdContent) {
        m_state->pendingContent = std::move(completion);
        return;
    }
    // Evaluated at query time, so the posted completion delivers the content as it was then.
    std::optional<CapturableContent> answer = m_state->content();
    m_scheduler.post(
        [completion = std::move(completion), answer = std::move(answer)] { completion(answer); });
}

std::unique_ptr<CaptureStream>
ScriptedCaptureService::makeStream(const CaptureTarget& target, const StreamSettings& settings,
                                   std::weak_ptr<StreamStopListener> stopListener)
{
    auto state = std::make_shared<Stream>();
    state->target = target;
    state->settings = settings;
    state->stopListener = std::move(stopListener);
    // The record outlives the stream object, whose destructor only clears alive.
    m_state->streams.push_back(state);
    return std::make_unique<ScriptedStream>(m_scheduler, m_state, state);
}

CapturableContent ScriptedCaptureService::contentWith(std::vector<std::uint32_t> ids)
{
    CapturableContent content;
    for (std::uint32_t id : ids)
        content.displays.push_back({id});
    content.clients.push_back({1});
    content.clients.push_back({QCoreApplication::applicationPid()});
    return content;
}

} // namespace lumbra::test
