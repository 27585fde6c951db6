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

VirtualDisplayService::Created X11VirtualDisplayService::createDisplay(const DisplayDescriptor& descriptor)
{
    const Result<std::uint32_t, DisplayRefusal> id = m_backend->create(descriptor);
    if (!id)
        return Created::failed(id.reason());
    return Created::done(
        std::make_unique<X11VirtualDisplayHandle>(m_backend, id.value(), m_backend->kind(id.value())));
}

void X11VirtualDisplayService::setUsesSpareOutputs(bool uses)
{
    m_backend->setUsesSpareOutputs(uses);
}

QSize X11VirtualDisplayService::largestScreen() const
{
    return m_backend->largestScreen();
}

} // namespace lumbra
