/*
 * Checks that the session offers a screen cast, then sets up one registry and builds the three
 * services around it. connectGnomeServices() comes first, and its result must not be null when it
 * is passed to the make functions, which read the registry from it.
 */
#include "platform/gnome/GnomeServices.h"

#include "model/LogCategories.h"
#include "platform/gnome/GnomeCaptureService.h"
#include "platform/gnome/GnomeDisplayQueryService.h"
#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/gnome/GnomeVirtualDisplayService.h"
#include "platform/gnome/MutterBus.h"
#include "platform/gnome/MutterScreenCast.h"

#include <QDebug>

namespace lumbra {

std::shared_ptr<GnomeServices> connectGnomeServices()
{
    QString why;
    const std::shared_ptr<MutterBus> bus = MutterBus::open(&why);
    // The bus is opened for this test alone; only the registry goes into the result.
    if (!bus || !MutterScreenCast::version(*bus, &why)) {
        qCWarning(lcGnome).noquote() << "GNOME's screen cast cannot be reached:" << why;
        return nullptr;
    }
    return std::make_shared<GnomeServices>(std::make_shared<GnomeDisplayRegistry>());
}

std::unique_ptr<VirtualDisplayService>
makeGnomeVirtualDisplayService(const std::shared_ptr<GnomeServices>& shared)
{
    return GnomeVirtualDisplayService::connect(shared->registry);
}

std::unique_ptr<DisplayQueryService>
makeGnomeDisplayQueryService(const std::shared_ptr<GnomeServices>& shared)
{
    return GnomeDisplayQueryService::connect(shared->registry);
}

std::unique_ptr<CaptureService> makeGnomeCaptureService(const std::shared_ptr<GnomeServices>& shared)
{
    // Built directly, so unlike the other two this is never null.
    return std::make_unique<GnomeCaptureService>(shared->registry);
}

} // namespace lumbra
