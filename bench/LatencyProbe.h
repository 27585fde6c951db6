#pragma once

#include <cstdint>
#include <vector>

#include <QRect>

namespace lumbra {
class CaptureService;
}

namespace lumbra::bench {

/// Times how long a new colour drawn by a client takes to arrive in a frame: the drawer and the
/// stream live in this process, over connections of their own.
class LatencyProbe final {
public:
    /// Milliseconds of each change that arrived, in order.
    static std::vector<double> measure(CaptureService& service, std::uint32_t displayID, const QRect& monitor,
                                       int changes);
};

} // namespace lumbra::bench
