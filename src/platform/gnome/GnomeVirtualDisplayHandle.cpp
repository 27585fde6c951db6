/*
 * Forwards each call on one virtual display to the shared backend under the display's number, and
 * releases that number when the handle is destroyed.
 */
#include "platform/gnome/GnomeVirtualDisplayHandle.h"

#include "platform/gnome/GnomeMonitorBackend.h"

namespace lumbra {

GnomeVirtualDisplayHandle::GnomeVirtualDisplayHandle(std::shared_ptr<GnomeMonitorBackend> backend,
                                                     std::uint32_t id)
    : m_backend(std::move(backend)), m_id(id)
{}

GnomeVirtualDisplayHandle::~GnomeVirtualDisplayHandle()
{
    // The backend reference goes only after this body, so the call is valid even when this handle
    // is the last owner.
    m_backend->release(m_id);
}

bool GnomeVirtualDisplayHandle::applySettings(const DisplaySettings& settings)
{
    return m_backend->apply(m_id, settings);
}

void GnomeVirtualDisplayHandle::setOnLost(std::function<void()> onLost)
{
    m_backend->setOnLost(m_id, std::move(onLost));
}

QString GnomeVirtualDisplayHandle::serverName() const
{
    return m_backend->connector(m_id);
}

std::optional<QRect> GnomeVirtualDisplayHandle::geometry() const
{
    return m_backend->geometry(m_id);
}

} // namespace lumbra
