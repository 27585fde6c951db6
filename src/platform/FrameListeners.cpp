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
    // Copied: a listener may add listeners to this stream while it is told.
    const std::vector<std::weak_ptr<FrameListener>> listeners = m_listeners;
    for (const std::weak_ptr<FrameListener>& weak : listeners) {
        if (const std::shared_ptr<FrameListener> listener = weak.lock())
            listener->frameArrived(frame, MediaKind::Video);
    }
}

} // namespace lumbra
