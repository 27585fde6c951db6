#pragma once

#include <memory>

#include <wayland-client.h>

#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace lumbra {

struct WaylandDisconnect {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
using WaylandDisplayPtr = std::unique_ptr<wl_display, WaylandDisconnect>;

/// Destroys a proxy with its interface's own destroy request, where it has one.
struct WaylandDestroy {
    void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
    void operator()(wl_shm* shm) const { wl_shm_destroy(shm); }
    void operator()(wl_shm_pool* pool) const { wl_shm_pool_destroy(pool); }
    void operator()(wl_buffer* buffer) const { wl_buffer_destroy(buffer); }
    void operator()(wl_callback* callback) const { wl_callback_destroy(callback); }
    void operator()(wl_output* output) const
    {
        // release (version 3) tells the compositor; before it the proxy can only be dropped.
        if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            wl_output_release(output);
        else
            wl_output_destroy(output);
    }
    void operator()(zwlr_screencopy_manager_v1* manager) const
    {
        zwlr_screencopy_manager_v1_destroy(manager);
    }
    void operator()(zwlr_screencopy_frame_v1* frame) const { zwlr_screencopy_frame_v1_destroy(frame); }
};
template <typename T> using WaylandPtr = std::unique_ptr<T, WaylandDestroy>;

} // namespace lumbra
