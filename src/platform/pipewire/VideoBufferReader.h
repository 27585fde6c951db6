#pragma once

#include "platform/pipewire/PipeWireFrame.h"

#include <QSize>

struct spa_buffer;

namespace lumbra {

/// Reads a mapped PipeWire video buffer as a frame, in place.
class VideoBufferReader final {
public:
    /// Points \a frame at the picture of \a buffer (of the agreed \a size, 4 bytes a pixel) and
    /// fills in its damage. False, with \a frame left unusable, when the buffer carries no whole
    /// picture: unmapped, empty (a producer's metadata-only buffer), marked corrupted, or too small.
    static bool read(const spa_buffer& buffer, QSize size, PipeWireFrame& frame);
};

} // namespace lumbra
