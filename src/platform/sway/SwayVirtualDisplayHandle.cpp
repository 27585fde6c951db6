/*
 * Passes the calls on one display on to the shared output backend under the display's id. Shared
 * ownership keeps the backend there for a handle that outlives the service.
 */
#include "platform/sway/SwayVirtualDisplayHandle.h"

#include "platform/sway/SwayOutputBackend.h"

namespace lumbra {

SwayVirtualDisplayHandle::SwayVirtualDisplayHandle(std::shared_ptr<SwayOutputBackend> backend,
                                                   std::uint32_t id)
    : m_backend(std::move(backend)), m_id(id)
{}

SwayVirtualDisplayHandle::~SwayVirtualDisplayHandle()
{
    // May come after the service's releaseAll, so release has to accept an id already given up.
    m_backend->release(m_id);
}

bool SwayVirtualDisplayHandle::applySettings(const DisplaySettings& settings)
{
    return m_backend->apply(m_id, settings);
}

void SwayVirtualDisplayHandle::setOnLost(std::function<void()> onLost)
{
    m_backend->setOnLost(m_id, std::move(onLost));
}

QString SwayVirtualDisplayHandle::serverName() const
{
    return m_backend->outputName(m_id);
}

std::optional<QRect> SwayVirtualDisplayHandle::geometry() const
{
    return m_backend->geometry(m_id);
}

} // namespace lumbra
