/*
 * Creates virtual displays through one backend that the service shares with the handles it gives
 * out. The backend does the work and keeps the state; this class adds the order of construction
 * and the clean-up at the end.
 */
#include "platform/x11/X11VirtualDisplayService.h"

#include "platform/x11/X11MonitorBackend.h"
#include "platform/x11/X11VirtualDisplayHandle.h"

namespace lumbra {

std::unique_ptr<X11VirtualDisplayService> X11VirtualDisplayService::connect(const char* displayName)
{
    std::shared_ptr<X11MonitorBackend> backend = X11MonitorBackend::connect(displayName);
    if (!backend)
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<X11VirtualDisplayService>(new X11VirtualDisplayService(std::move(backend)));
}

X11VirtualDisplayService::X11VirtualDisplayService(std::shared_ptr<X11MonitorBackend> backend)
    : m_backend(std::move(backend))
{}

X11VirtualDisplayService::~X11VirtualDisplayService()
{
    // Needed because handles share the backend: dropping the service's pointer alone would leave
    // their displays running.
    m_backend->releaseAll();
}

std::unique_ptr<VirtualDisplayHandle>
X11VirtualDisplayService::createDisplay(const DisplayDescriptor& descriptor)
{
    const std::optional<std::uint32_t> id = m_backend->create(descriptor);
    if (!id)
        return nullptr;
    // The kind is asked for after creation, since the backend picks it.
    return std::make_unique<X11VirtualDisplayHandle>(m_backend, *id, m_backend->kind(*id));
}

void X11VirtualDisplayService::setUsesSpareOutputs(bool uses)
{
    m_backend->setUsesSpareOutputs(uses);
}

DisplayRefusal X11VirtualDisplayService::lastRefusal() const
{
    return m_backend->lastRefusal();
}

QSize X11VirtualDisplayService::largestScreen() const
{
    return m_backend->largestScreen();
}

} // namespace lumbra
