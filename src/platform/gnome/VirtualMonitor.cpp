/*
 * Keeps a monitor's session and stream together; the destructor is defined here because the header
 * only forward-declares MutterScreenCast, which unique_ptr must see complete to delete.
 */
#include "platform/gnome/VirtualMonitor.h"

#include "platform/gnome/MutterScreenCast.h"

namespace lumbra {

VirtualMonitor::VirtualMonitor(std::unique_ptr<MutterScreenCast> cast, std::shared_ptr<PipeWireStream> stream,
                               MutterMonitorKey monitor)
    : m_cast(std::move(cast)), m_stream(std::move(stream)), m_monitor(std::move(monitor))
{}

VirtualMonitor::~VirtualMonitor() = default;

std::uint32_t VirtualMonitor::nodeID() const
{
    return m_cast->nodeID();
}

} // namespace lumbra
