#pragma once

#include "platform/CaptureService.h"

#include <memory>
#include <vector>

namespace lumbra {

/// The frame listeners of one stream, held weakly: each hears every video frame until it goes.
class FrameListeners final {
public:
    /// Keeps \a listener when it is for video; one for sound is accepted and never told.
    void add(std::weak_ptr<FrameListener> listener, MediaKind kind);
    /// Tells each listener still there of a frame of \a status with \a surface.
    void tell(FrameStatus status, const FrameSurfacePtr& surface) const;

private:
    std::vector<std::weak_ptr<FrameListener>> m_listeners;
};

} // namespace lumbra
