/*
 * Connects to the compositor and hands out virtual displays as handles. Creation goes through the
 * backend, which the service shares with every handle; the directory lookups go to the registry
 * instead. Both must hold the same registry, or the lookups would miss the displays made here.
 */
#include "platform/gnome/GnomeVirtualDisplayService.h"

#include "model/LogCategories.h"
#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/gnome/GnomeMonitorBackend.h"
#include "platform/gnome/GnomeVirtualDisplayHandle.h"
#include "platform/MonitorPlaces.h"
#include "platform/gnome/VirtualMonitorMaker.h"

#include <QDebug>

namespace lumbra {

std::unique_ptr<GnomeVirtualDisplayService>
GnomeVirtualDisplayService::connect(std::shared_ptr<GnomeDisplayRegistry> registry, const QString& placesFile)
{
    Result<std::unique_ptr<VirtualMonitorMaker>> maker = VirtualMonitorMaker::connect();
    if (!maker) {
        qCInfo(lcGnome).noquote() << "No GNOME virtual displays:" << maker.reason();
        return nullptr;
    }
    if (!registry)
        return nullptr;
    // The registry is copied here because the service still needs it: the pointer is moved only in
    // the return below.
    auto backend = std::make_shared<GnomeMonitorBackend>(std::move(maker.value()), registry,
                                                         std::make_unique<MonitorPlaces>(placesFile));
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<GnomeVirtualDisplayService>(
        new GnomeVirtualDisplayService(std::move(backend), std::move(registry)));
}

GnomeVirtualDisplayService::GnomeVirtualDisplayService(std::shared_ptr<GnomeMonitorBackend> backend,
                                                       std::shared_ptr<GnomeDisplayRegistry> registry)
    : m_backend(std::move(backend)), m_registry(std::move(registry))
{}

GnomeVirtualDisplayService::~GnomeVirtualDisplayService()
{
    // Dropping this reference would not be enough: handles still alive keep the backend, and with
    // it their displays, so these are ended explicitly.
    m_backend->releaseAll();
}

VirtualDisplayService::Created GnomeVirtualDisplayService::createDisplay(const DisplayDescriptor& descriptor)
{
    const Result<std::uint32_t, DisplayRefusal> id = m_backend->create(descriptor);
    if (!id)
        return Created::failed(id.reason());
    // From here the handle owns the number: destroying it releases the display, so a caller must
    // keep it for as long as the display should live.
    return Created::done(std::make_unique<GnomeVirtualDisplayHandle>(m_backend, id.value()));
}

std::vector<std::uint32_t> GnomeVirtualDisplayService::liveDisplays()
{
    // Lists what the shared registry holds, without asking the backend or the compositor; the
    // three lookups below work the same way.
    return m_registry->liveDisplays();
}

std::weak_ptr<PipeWireStream> GnomeVirtualDisplayService::streamOf(std::uint32_t displayID)
{
    return m_registry->streamOf(displayID);
}

QSize GnomeVirtualDisplayService::pixelSize(std::uint32_t displayID)
{
    return m_registry->pixelSize(displayID);
}

std::optional<QPoint> GnomeVirtualDisplayService::originOf(std::uint32_t displayID)
{
    return m_registry->originOf(displayID);
}

} // namespace lumbra
