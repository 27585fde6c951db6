#pragma once

#include "platform/pipewire/PipeWireStream.h"

#include <cstdint>
#include <optional>
#include <vector>

struct spa_pod;

namespace lumbra {

/// Parameters that a video consumer hands to PipeWire, built into memory of their own that moves
/// with them; PipeWire copies them, so they need to live only for the call that takes them.
class VideoStreamParams final {
public:
    /// The formats offered for \a format: BGRx or BGRA of exactly its size, at a variable frame
    /// rate of at most its maximum rate.
    static VideoStreamParams offer(const PipeWireStream::Format& format);
    /// What the consumer asks of the buffers once a format is agreed: memory it can map, a header
    /// and the damaged regions of each picture.
    static VideoStreamParams buffers();

    /// The format \a pod describes, when it is raw video of 32-bit BGRx or BGRA.
    static std::optional<PipeWireStream::Format> agreed(const spa_pod* pod);

    const spa_pod** pods() { return m_pods.data(); }
    std::uint32_t count() const { return static_cast<std::uint32_t>(m_pods.size()); }

private:
    VideoStreamParams();

    std::vector<std::uint8_t> m_memory;
    std::vector<const spa_pod*> m_pods;
};

} // namespace lumbra
