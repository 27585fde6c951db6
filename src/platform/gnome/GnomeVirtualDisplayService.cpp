#include "platform/gnome/GnomeVirtualDisplayService.h"

#include "model/LogCategories.h"
#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/gnome/GnomeMonitorBackend.h"
#include "platform/gnome/GnomeVirtualDisplayHandle.h"
#include "platform/gnome/MonitorPlaces.h"
#include "platform/gnome/VirtualMonitorMaker.h"

#include <QDebug>

namespace lumbra {

std::unique_ptr<GnomeVirtualDisplayService>
GnomeVirtualDisplayService::connect(std::shared_ptr<GnomeDisplayRegistry> registry, const QString& placesFile)
{
    QString why;
    std::unique_ptr<VirtualMonitorMaker> maker = VirtualMonitorMaker::connect(&why);
    if (!maker || !registry) {
        qCInfo(lcGnome).noquote() << "No GNOME virtual displays:" << why;
        return nullptr;
    }
    auto backend = std::make_shared<GnomeMonitorBackend>(std::move(maker), registry,
                                                         std::make_unique<MonitorPlaces>(placesFile));
    return std::unique_ptr<GnomeVirtualDisplayService>(
        new GnomeVirtualDisplayService(std::move(backend), std::move(registry)));
}

GnomeVirtualDisplayService::GnomeVirtualDisplayService(std::shared_ptr<GnomeMonitorBackend> backend,
                                                       std::shared_ptr<GnomeDisplayRegistry> registry)
    : m_backend(std::move(backend)), m_registry(std::move(registry))
{}

GnomeVirtualDisplayService::~GnomeVirtualDisplayService()
{
    m_backend->releaseAll();
}

std::unique_ptr<VirtualDisplayHandle>
GnomeVirtualDisplayService::createDisplay(const DisplayDescriptor& descriptor)
{
    const std::optional<std::uint32_t> id = m_backend->create(descriptor);
    if (!id)
        return nullptr;
    return std::make_unique<GnomeVirtualDisplayHandle>(m_backend, *id);
}

DisplayRefusal GnomeVirtualDisplayService::lastRefusal() const
{
    return m_backend->lastRefusal();
}

std::vector<std::uint32_t> GnomeVirtualDisplayService::liveDisplays()
{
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

} // namespace lumbra
