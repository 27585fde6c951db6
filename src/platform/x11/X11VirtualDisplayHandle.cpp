/*
 * Ties a virtual display's life to one object: settings, queries and the loss callback go to the
 * shared backend under the id given at construction, and destruction releases that id.
 */
#include "platform/x11/X11VirtualDisplayHandle.h"

#include "platform/x11/X11MonitorBackend.h"

namespace lumbra {

X11VirtualDisplayHandle::X11VirtualDisplayHandle(std::shared_ptr<X11MonitorBackend> backend, std::uint32_t id,
                                                 DisplayKind kind)
    : m_backend(std::move(backend)), m_id(id), m_kind(kind)
{}

X11VirtualDisplayHandle::~X11VirtualDisplayHandle()
{
    // The shared pointer keeps the backend alive until here, even when the service is already
    // gone.
    m_backend->release(m_id);
}

bool X11VirtualDisplayHandle::applySettings(const DisplaySettings& settings)
{
    return m_backend->apply(m_id, settings);
}

void X11VirtualDisplayHandle::setOnLost(std::function<void()> onLost)
{
    m_backend->setOnLost(m_id, std::move(onLost));
}

QString X11VirtualDisplayHandle::serverName() const
{
    return m_backend->serverName(m_id);
}

std::optional<QRect> X11VirtualDisplayHandle::geometry() const
{
    return m_backend->geometry(m_id);
}

} // namespace lumbra
