#include "platform/x11/SurfaceRing.h"

#include "platform/x11/ShmSegment.h"
#include "platform/x11/X11FrameSurface.h"
#include "platform/x11/XcbConnection.h"

namespace lumbra {

SurfaceRing::SurfaceRing(XcbConnection& connection, bool sharedMemory)
    : m_connection(connection), m_sharedMemory(sharedMemory)
{}

SurfaceRing::~SurfaceRing()
{
    for (Slot& slot : m_slots)
        release(slot);
}

void SurfaceRing::setSize(QSize size)
{
    if (size == m_size)
        return;
    for (Slot& slot : m_slots)
        release(slot);
    m_size = size;
}

const SurfaceRing::Slot* SurfaceRing::acquire()
{
    if (m_size.isEmpty())
        return nullptr;
    for (std::size_t i = 0; i < length; ++i) {
        Slot& slot = m_slots[(m_next + i) % length];
        // The ring's own reference is the only one: no one looks at this picture any more.
        if (slot.surface && slot.surface.use_count() != 1)
            continue;
        if (!slot.surface && !fill(slot))
            return nullptr;
        m_next = (m_next + i + 1) % length;
        return &slot;
    }
    return nullptr;
}

bool SurfaceRing::fill(Slot& slot)
{
    if (!m_sharedMemory) {
        slot.surface = X11FrameSurface::inOwnMemory(m_size);
        return true;
    }
    std::shared_ptr<X11FrameSurface> surface = X11FrameSurface::inSharedMemory(m_size);
    xcb_connection_t* c = m_connection.get();
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    if (!surface || !m_connection.succeeded(xcb_shm_attach_checked(
                        c, segment, static_cast<std::uint32_t>(surface->segment()->id()), 0))) {
        // A server that cannot attach our segments (another host, a limit reached) still
        // answers plain image requests.
        m_sharedMemory = false;
        slot.surface = X11FrameSurface::inOwnMemory(m_size);
        return true;
    }
    // Both sides have it mapped now; it goes away by itself once both have let go.
    surface->segment()->markForRemoval();
    slot.surface = std::move(surface);
    slot.segment = segment;
    return true;
}

void SurfaceRing::release(Slot& slot)
{
    if (slot.segment != XCB_NONE && m_connection.isAlive())
        xcb_shm_detach(m_connection.get(), slot.segment);
    slot.segment = XCB_NONE;
    slot.surface.reset();
}

} // namespace lumbra
