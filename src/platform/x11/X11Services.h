#pragma once

#include "platform/CaptureService.h"
#include "platform/DisplayQueryService.h"
#include "platform/GlobalHotKeyService.h"
#include "platform/InstanceClaim.h"
#include "platform/PointerButtons.h"
#include "platform/VirtualDisplayService.h"
#include "platform/WindowHints.h"

#include <memory>

namespace lumbra {

/// The way into the X11 backend from outside its folder: each service as its interface, so that
/// no xcb header is seen there. Each is null when the X server in $DISPLAY cannot be reached.
class X11Services final {
public:
    X11Services() = delete;

    static std::unique_ptr<VirtualDisplayService> connectVirtualDisplays();
    static std::unique_ptr<DisplayQueryService> connectDisplayQueries();
    /// Where \a access, as screenAccess() told it, is refused, one that captures nothing and says why.
    static std::unique_ptr<CaptureService> connectCapture(const CaptureAccess& access);
    static std::unique_ptr<GlobalHotKeyService> connectGlobalHotKeys();
    /// On the toolkit's own connection, as the window hints are.
    static std::unique_ptr<PointerButtons> connectPointerButtons();
    static std::unique_ptr<WindowHints> connectWindowHints();
    /// The selection that makes one start per display the running instance.
    static std::unique_ptr<InstanceClaim> connectInstanceClaim();
    /// Refused when the X server in $DISPLAY answers but does not let this client read the screen,
    /// as it treats one it does not trust (see ScreenReadAccess); such a client sees no RandR. The
    /// trust belongs to the connection's cookie, so one answer holds for the whole run.
    static CaptureAccess screenAccess();
    /// A connection to the X server in $DISPLAY, open while the returned object lives; null when
    /// the server takes none.
    static std::shared_ptr<void> holdDisplay();
};

} // namespace lumbra
