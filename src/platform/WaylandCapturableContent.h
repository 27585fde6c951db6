#pragma once

#include "platform/CaptureService.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace lumbra {

/// What a capture on Wayland can offer: its live displays and no clients. A Wayland client learns
/// nothing of where other clients' windows are, nor they of ours, so no process's windows can be
/// left out of a picture and none is offered to be hidden.
class WaylandCapturableContent final {
public:
    /// Completes \a completion with \a liveDisplays on a later turn of the main loop.
    static void post(const std::vector<std::uint32_t>& liveDisplays,
                     std::function<void(std::optional<CapturableContent>)> completion);
};

} // namespace lumbra
