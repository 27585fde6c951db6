#pragma once

#include "platform/CaptureService.h"
#include "platform/DisplayQueryService.h"
#include "platform/GlobalHotKeyService.h"
#include "platform/PointerButtons.h"
#include "platform/VirtualDisplayService.h"
#include "platform/WakeNotifier.h"
#include "platform/WindowHints.h"

#include <memory>

namespace lumbra {

/// The virtual-display service of the running desktop. When no display server can be
/// reached it returns a service that refuses every display, so callers report the
/// failure as they would any refusal.
std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService();

/// The display-query service of the running desktop. When no display server can be reached it
/// returns a service that knows no display and answers every question with nothing.
std::unique_ptr<DisplayQueryService> makeDisplayQueryService();

/// The screen capture of the running desktop. When no display server can be reached it returns a
/// service that finds nothing to capture and whose streams fail to start.
std::unique_ptr<CaptureService> makeCaptureService();

/// The wake notices of the running desktop, from its system and session buses. A bus that
/// cannot be reached gives no notices.
std::unique_ptr<WakeNotifier> makeWakeNotifier();

/// The global hot keys of the running desktop; create it on the main thread once the application
/// object exists. When no display server can be reached it returns a service that registers
/// nothing.
std::unique_ptr<GlobalHotKeyService> makeGlobalHotKeyService();

/// The pointer's buttons as the display server sees them. When no display server can be reached
/// it returns the toolkit's own record of the buttons.
std::unique_ptr<PointerButtons> makePointerButtons();

/// Window-manager hints for the application's windows; null when they are not shown through X11,
/// and the toolkit's own behaviour stands. Create it once the application object exists.
std::unique_ptr<WindowHints> makeWindowHints();

} // namespace lumbra
