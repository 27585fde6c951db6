#pragma once

#include "platform/DisplayQueryService.h"
#include "platform/VirtualDisplayService.h"

#include <memory>

namespace lumbra {

/// The virtual-display service of the running desktop. When no display server can be
/// reached it returns a service that refuses every display, so callers report the
/// failure as they would any refusal.
std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService();

/// The display-query service of the running desktop. When no display server can be reached it
/// returns a service that knows no display and answers every question with nothing.
std::unique_ptr<DisplayQueryService> makeDisplayQueryService();

} // namespace lumbra
