#pragma once

#include "platform/CaptureService.h"
#include "platform/Scheduler.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace lumbra::test {

/// A capture service that answers by itself through the given scheduler, as scripted by the test:
/// on the virtual clock a test decides when the answers arrive without completing each by hand.
/// Every stream it makes is kept in its state.
class ScriptedCaptureService final : public CaptureService {
public:
    /// What one stream was given and what the test lets it do.
    struct Stream {
        CaptureTarget target;
        StreamSettings settings;
        std::weak_ptr<FrameListener> listener;
        std::weak_ptr<StreamStopListener> stopListener;
        std::vector<QSize> outputSizes;
        bool started = false;
        bool stopped = false;
        bool alive = true; ///< false once the stream object is destroyed
        /// A start completion held back by the test (see State::holdStarts).
        std::function<void(CaptureResult)> pendingStart;

        void deliver(const CapturedFrame& frame) const;
        void stopWithError(const CaptureError& error) const;
    };

    struct State {
        bool permitted = true;
        /// What the service answers while not permitted.
        CaptureAccess refusal{false, {}, true, true};
        int accessRequests = 0;
        std::map<std::uint32_t, QSize> pixelSizes;
        int sizeQueries = 0;
        /// Answer of each content query; nothing = an error.
        std::function<std::optional<CapturableContent>()> content = [] { return CapturableContent(); };
        int contentQueries = 0;
        bool holdContent = false; ///< keep each content query's completion in pendingContent
        std::function<void(std::optional<CapturableContent>)> pendingContent;
        std::optional<CaptureError> addListenerError;
        std::optional<CaptureError> startError;
        bool holdStarts = false; ///< keep each start completion in Stream::pendingStart
        std::vector<std::shared_ptr<Stream>> streams;

        /// Streams started, not stopped and not destroyed.
        int liveStreams() const;
    };

    explicit ScriptedCaptureService(Scheduler& scheduler);

    CaptureAccess preflightAccess() override
    {
        return m_state->permitted ? CaptureAccess{} : m_state->refusal;
    }
    void requestAccess() override { ++m_state->accessRequests; }
    QSize displayPixelSize(std::uint32_t displayID) override;
    void listCapturableContent(std::function<void(std::optional<CapturableContent>)> completion) override;
    std::unique_ptr<CaptureStream> makeStream(const CaptureTarget& target, const StreamSettings& settings,
                                              std::weak_ptr<StreamStopListener> stopListener) override;

    std::shared_ptr<State> state() const { return m_state; }

    /// Content that lists the displays \a ids, another process and this one.
    static CapturableContent contentWith(std::vector<std::uint32_t> ids);

private:
    Scheduler& m_scheduler;
    std::shared_ptr<State> m_state;
};

} // namespace lumbra::test
