#include "platform/FrameListeners.h"

namespace lumbra {

void FrameListeners::add(std::weak_ptr<FrameListener> listener, MediaKind kind)
{
    if (kind == MediaKind::Video)
        m_listeners.push_back(std::move(listener));
}

void FrameListeners::tell(FrameStatus status, const FrameSurfacePtr& surface) const
{
    CapturedFrame frame;
    frame.status = status;
    frame.surface = surface;
    // By index and up to the count at the start: a listener may add listeners to this stream
    // while it is told, which moves the vector and is heard from the next frame on. No copy of the
    // list is made per frame.
    const std::size_t count = m_listeners.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (const std::shared_ptr<FrameListener> listener = m_listeners[i].lock())
            listener->frameArrived(frame, MediaKind::Video);
    }
}

} // namespace lumbra
