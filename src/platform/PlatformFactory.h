#pragma once

#include "platform/VirtualDisplayService.h"

#include <memory>

namespace lumbra {

/// The virtual-display service of the running desktop. When no display server can be
/// reached it returns a service that refuses every display, so callers report the
/// failure as they would any refusal.
std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService();

} // namespace lumbra
