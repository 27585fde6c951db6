#pragma once

#include "platform/CaptureService.h"
#include "platform/DisplayQueryService.h"
#include "platform/GlobalHotKeyService.h"
#include "platform/PointerButtons.h"
#include "platform/VirtualDisplayService.h"

#include <memory>

namespace lumbra {

/// The services that stand in where a backend or the X server cannot serve: they refuse, find
/// nothing or do nothing, so callers meet the lack as they would any refusal.
class UnavailableServices final {
public:
    UnavailableServices() = delete;

    /// Refuses every display for \a reason.
    static std::unique_ptr<VirtualDisplayService> virtualDisplays(DisplayRefusal reason);
    /// Knows no display and answers every question with nothing.
    static std::unique_ptr<DisplayQueryService> displayQueries();
    /// Finds nothing to capture, and its streams fail to start (see UnavailableCaptureService).
    static std::unique_ptr<CaptureService> capture();
    /// Registers nothing.
    static std::unique_ptr<GlobalHotKeyService> globalHotKeys();
    /// The toolkit's own record of the buttons, right except while another client holds the pointer.
    static std::unique_ptr<PointerButtons> toolkitPointerButtons();
};

} // namespace lumbra
