#include "platform/x11/X11Services.h"

#include "platform/UnavailableCaptureService.h"
#include "platform/x11/ScreenReadAccess.h"
#include "platform/x11/X11CaptureService.h"
#include "platform/x11/X11DisplayQueryService.h"
#include "platform/x11/X11GlobalHotKeyService.h"
#include "platform/x11/X11InstanceClaim.h"
#include "platform/x11/X11PointerButtons.h"
#include "platform/x11/X11VirtualDisplayService.h"
#include "platform/x11/X11WindowHints.h"
#include "platform/x11/XcbConnection.h"

namespace lumbra {

std::unique_ptr<VirtualDisplayService> X11Services::connectVirtualDisplays()
{
    return X11VirtualDisplayService::connect();
}

std::unique_ptr<DisplayQueryService> X11Services::connectDisplayQueries()
{
    return X11DisplayQueryService::connect();
}

std::unique_ptr<CaptureService> X11Services::connectCapture(const CaptureAccess& access)
{
    // A client the server does not trust cannot see RandR either, so it would get no service at
    // all; it gets one that says why it cannot capture.
    if (!access)
        return std::make_unique<UnavailableCaptureService>(access);
    return X11CaptureService::connect();
}

std::unique_ptr<GlobalHotKeyService> X11Services::connectGlobalHotKeys()
{
    return X11GlobalHotKeyService::connect();
}

std::unique_ptr<PointerButtons> X11Services::connectPointerButtons()
{
    return X11PointerButtons::connect();
}

std::unique_ptr<WindowHints> X11Services::connectWindowHints()
{
    return X11WindowHints::connect();
}

std::unique_ptr<InstanceClaim> X11Services::connectInstanceClaim()
{
    // The claim takes a finished connection in its constructor and cannot report a failure from
    // there, so the connection is tested before the object is made.
    if (auto connection = XcbConnection::open(nullptr))
        return std::make_unique<X11InstanceClaim>(std::move(connection));
    return nullptr;
}

CaptureAccess X11Services::screenAccess()
{
    const std::unique_ptr<XcbConnection> connection = XcbConnection::open(nullptr);
    return connection ? ScreenReadAccess::check(*connection) : CaptureAccess{};
}

std::shared_ptr<void> X11Services::holdDisplay()
{
    return XcbConnection::open(nullptr);
}

} // namespace lumbra
