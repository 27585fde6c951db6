#pragma once

#include "platform/VirtualDisplayService.h"

#include <memory>
#include <optional>

namespace lumbra {

/// The display a service made, or null when it refused: for tests that only ask whether it was made.
inline std::unique_ptr<VirtualDisplayHandle> madeHandle(VirtualDisplayService::Created created)
{
    return created ? std::move(created.value()) : nullptr;
}

/// Why the service refused the display; nothing when it made it.
inline std::optional<DisplayRefusal> refusalOf(const VirtualDisplayService::Created& created)
{
    return created ? std::nullopt : std::optional<DisplayRefusal>(created.reason());
}

} // namespace lumbra
