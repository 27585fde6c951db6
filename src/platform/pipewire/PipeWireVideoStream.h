#pragma once

#include "platform/pipewire/PipeWireStream.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include <pipewire/pipewire.h>

namespace lumbra {

/// The PipeWire stream of one video node, on a thread loop, context and daemon connection of its
/// own. All its state is guarded by the thread loop's lock, which the loop holds while it runs
/// the callbacks below; the public calls take it.
class PipeWireVideoStream final : public PipeWireStream {
public:
    /// See PipeWireStream::connect.
    static Result<std::unique_ptr<PipeWireVideoStream>> connect(std::uint32_t nodeID, const Format& format,
                                                                std::chrono::milliseconds wait);
    /// See PipeWireStream::reachDaemon.
    static Result<Done> reachDaemon();
    /// Must not run on the stream's own thread (that is, not from a sink call).
    ~PipeWireVideoStream() override;

    PipeWireVideoStream(const PipeWireVideoStream&) = delete;
    PipeWireVideoStream& operator=(const PipeWireVideoStream&) = delete;

    Result<Done> renegotiate(const Format& format, std::chrono::milliseconds wait) override;
    Format format() const override;
    void setSink(std::weak_ptr<PipeWireFrameSink> sink) override;
    void setOnFailure(std::function<void(const QString& why)> onFailure) override;

private:
    using Clock = std::chrono::steady_clock;

    explicit PipeWireVideoStream(std::uint32_t nodeID);

    /// The steps of connect, with the loop locked; the reason on failure.
    Result<Done> open(const Format& format, Clock::time_point deadline);
    Result<Done> findNode(Clock::time_point deadline);
    Result<Done> connectStream(const Format& format, Clock::time_point deadline);
    /// Waits with the loop locked until \a done, a failure, or \a deadline; true when done.
    bool waitFor(const std::function<bool()>& done, Clock::time_point deadline);
    bool streaming() const;

    void failed(const QString& why);
    void tellSinkOfFailure();
    void tellWatcherOfFailure();
    /// Gives a sink set after the start what it missed: the failure, or the latest picture.
    void catchUpSink();
    /// Runs \a Step on the stream's thread, as the loop's own events run; call with the loop locked.
    template <void (PipeWireVideoStream::*Step)()> void onStreamThread();

    void onCoreDone(std::uint32_t id, int seq);
    void onCoreError(std::uint32_t id, int res, const char* message);
    void onGlobal(std::uint32_t id, const char* type);
    void onGlobalRemove(std::uint32_t id);
    void onStateChanged(pw_stream_state state, const char* error);
    void onParamChanged(std::uint32_t id, const spa_pod* param);
    void onRemoveBuffer(pw_buffer* buffer);
    void onProcess();

    static const pw_core_events coreEvents;
    static const pw_registry_events registryEvents;
    static const pw_stream_events streamEvents;

    const std::uint32_t m_nodeID;
    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_registry* m_registry = nullptr;
    pw_stream* m_stream = nullptr;
    spa_hook m_coreListener{};
    spa_hook m_registryListener{};
    spa_hook m_streamListener{};

    int m_registrySync = -1;
    bool m_registryDone = false;
    bool m_nodeSeen = false;
    pw_stream_state m_state = PW_STREAM_STATE_UNCONNECTED;
    /// What the stream offers the producer; the agreed format once one is.
    Format m_offered;
    std::optional<Format> m_format;
    /// Counts the formats agreed, so a renegotiation can tell a new one from the old.
    std::uint64_t m_formatsAgreed = 0;
    std::optional<QString> m_failure;

    std::function<void(const QString&)> m_onFailure;
    bool m_watcherTold = false;

    std::weak_ptr<PipeWireFrameSink> m_sink;
    bool m_sinkTold = false;
    /// Whether the sink has had a picture yet.
    bool m_sinkFed = false;
    /// The newest picture, held back from the producer until the next one comes, so that a new
    /// sink can be shown what is on screen; the producer keeps the other buffers.
    pw_buffer* m_latest = nullptr;
    /// Reused for every picture, so that handing one over allocates nothing.
    PipeWireFrame m_frame;
};

} // namespace lumbra
