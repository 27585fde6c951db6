#pragma once

#include "model/Result.h"
#include "platform/wlr/WaylandPointers.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

namespace lumbra {

/// A connection to the session's Wayland compositor with what a screen copy needs: the shared
/// memory, wlroots' screen copy manager and the outputs by name. Used on one thread only: the
/// one that opened it, which also dispatches its events.
class WlrConnection final {
public:
    /// Connects to $WAYLAND_DISPLAY and learns the globals and the outputs' names; fails, saying
    /// why, when there is no compositor.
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
