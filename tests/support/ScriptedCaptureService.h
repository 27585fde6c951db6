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
        ContentFilter filter;
        StreamConfiguration configuration;
        std::weak_ptr<CaptureStreamOutput> output;
        std::weak_ptr<CaptureStreamDelegate> delegate;
        std::vector<QSize> outputSizes;
        bool started = false;
        bool stopped = false;
        bool alive = true; ///< false once the stream object is destroyed
        /// A start completion held back by the test (see State::holdStarts).
        std::function<void(std::optional<CaptureError>)> pendingStart;

        void deliver(const SampleBuffer& buffer) const;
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
        std::function<std::optional<ShareableContent>()> content = [] { return ShareableContent(); };
        int contentQueries = 0;
        std::optional<CaptureError> addOutputError;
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
    void getShareableContent(std::function<void(std::optional<ShareableContent>)> completion) override;
    std::unique_ptr<CaptureStream> makeStream(const ContentFilter& filter,
                                              const StreamConfiguration& configuration,
                                              std::weak_ptr<CaptureStreamDelegate> delegate) override;

    std::shared_ptr<State> state() const { return m_state; }

    /// Content that lists the displays \a ids, another process and this one.
    static ShareableContent contentWith(std::vector<std::uint32_t> ids);

private:
    Scheduler& m_scheduler;
    std::shared_ptr<State> m_state;
};

} // namespace lumbra::test
