/*
 * Chooses between services connected to the X server and refusing ones. make asks about screen
 * access once, and that stored answer shapes the description, the reason for a refusal and the
 * capture connection. Each maker tries X11Services first and turns to UnavailableServices when
 * that gives null.
 */
#include "platform/X11BackendServices.h"

#include "platform/UnavailableServices.h"
#include "platform/x11/X11Services.h"

namespace lumbra {

std::unique_ptr<BackendServices> X11BackendServices::make(const BackendSetup&)
{
    return std::make_unique<X11BackendServices>(X11Services::screenAccess());
}

BackendDescription X11BackendServices::describe() const
{
    BackendDescription description;
    description.name = tr("X11");
    // Without access only the limits are filled in; placement stays empty, since no display would
    // be placed.
    if (!m_screenAccess) {
        description.limits =
            tr("The X server does not trust Lumbra, as with “ssh -X”, so no virtual displays can be made.");
        return description;
    }
    description.placement = tr("Lumbra places its displays to the right of your monitors.");
    return description;
}

std::unique_ptr<VirtualDisplayService> X11BackendServices::makeVirtualDisplayService()
{
    if (auto service = X11Services::connectVirtualDisplays())
        return service;
    // Access that was not refused leaves a failed connection as the reason, hence NoServer rather
    // than Untrusted.
    return UnavailableServices::virtualDisplays(m_screenAccess ? DisplayRefusal::NoServer
                                                               : DisplayRefusal::Untrusted);
}

std::unique_ptr<DisplayQueryService> X11BackendServices::makeDisplayQueryService()
{
    if (auto service = X11Services::connectDisplayQueries())
        return service;
    return UnavailableServices::displayQueries();
}

std::unique_ptr<CaptureService> X11BackendServices::makeCaptureService()
{
    if (auto service = X11Services::connectCapture(m_screenAccess))
        return service;
    return UnavailableServices::capture();
}

} // namespace lumbra
