#pragma once

#include "model/Result.h"
#include "platform/wlr/WaylandPointers.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

namespace lumbra {

/// A connection to the session's Wayland compositor with what a screen copy needs: the shared
/// memory, wlroots' screen copy manager and the outputs by name. Used on one thread only: the
/// one that opened it, which also dispatches its events.
class WlrConnection final {
public:
    /// How long a round trip waits for the compositor's answer.
    static constexpr std::chrono::milliseconds answerWait{5000};

    /// What ends a wait before the compositor answers: a read on \a fd (an eventfd) after which
    /// \a stopping says yes. Without one, only the compositor or the time ends it.
    struct Interruption {
        int fd = -1;
        std::function<bool()> stopping;
    };

    /// Connects to $WAYLAND_DISPLAY and learns the globals and the outputs' names; fails, saying
    /// why, when there is no compositor, it does not answer or the wait was interrupted.
    static Result<std::unique_ptr<WlrConnection>> open(const Interruption& interruption);
    /// The same, waiting until the compositor answers or the time runs out.
    static Result<std::unique_ptr<WlrConnection>> open();
    ~WlrConnection();

    WlrConnection(const WlrConnection&) = delete;
    WlrConnection& operator=(const WlrConnection&) = delete;

    wl_display* display() const { return m_display.get(); }
    wl_shm* shm() const { return m_shm.get(); }
    /// Null when the compositor offers no screen copy.
    zwlr_screencopy_manager_v1* screencopy() const { return m_screencopy.get(); }
    /// The output the compositor calls \a name; null when it has none of that name (any more).
    wl_output* output(const QString& name) const;
    /// Whether the compositor names its outputs (wl_output version 4).
    bool namesOutputs() const { return m_outputVersion >= WL_OUTPUT_NAME_SINCE_VERSION; }

    /// Sends what is queued and dispatches what comes until the compositor has answered all of it,
    /// for at most answerWait; why not when the connection broke, the wait ran out or was
    /// interrupted.
    Result<Done> roundtrip(const Interruption& interruption);
    /// Sends what is queued and waits up to \a timeoutMs (-1: for ever) for events, dispatching
    /// them, or for a read on \a wakeFd, which it consumes and reports in \a woken. False when the
    /// connection broke.
    bool dispatchOnce(int wakeFd, int timeoutMs, bool& woken);

private:
    struct Output {
        std::uint32_t global = 0;
        WaylandPtr<wl_output> proxy;
        QString name;
    };

    WlrConnection() = default;
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, std::uint32_t name);
    static void outputName(void* data, wl_output* output, const char* name);

    WaylandDisplayPtr m_display;
    WaylandPtr<wl_registry> m_registry;
    WaylandPtr<wl_shm> m_shm;
    WaylandPtr<zwlr_screencopy_manager_v1> m_screencopy;
    std::uint32_t m_outputVersion = 0;
    std::vector<std::unique_ptr<Output>> m_outputs;
};

} // namespace lumbra
