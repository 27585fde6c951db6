/*
 * Wraps the given display ids as capturable content and delivers it through the main loop, never
 * inside the call.
 */
#include "platform/WaylandCapturableContent.h"

#include "platform/MainLoop.h"

namespace lumbra {

void WaylandCapturableContent::post(const std::vector<std::uint32_t>& liveDisplays,
                                    std::function<void(std::optional<CapturableContent>)> completion)
{
    CapturableContent content;
    for (const std::uint32_t id : liveDisplays)
        content.displays.push_back({id});
    // The lambda owns its content, so the caller's list may change or go before it runs.
    MainLoop::later(
        [completion = std::move(completion), content = std::move(content)] { completion(content); });
}

} // namespace lumbra
