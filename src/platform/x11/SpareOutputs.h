#pragma once

#include "platform/x11/RandrState.h"

#include <cstdint>
#include <vector>

#include <QString>

namespace lumbra {

/// An output nothing uses, and the free CRTC that can drive it.
struct SpareOutput {
    std::uint32_t output = 0;
    QString name;
    std::uint32_t crtc = 0; ///< the first of the output's possible CRTCs that is free

    bool operator==(const SpareOutput&) const = default;
};

/// Finds the outputs a display may take without disturbing what the user set up: disconnected ones
/// that no CRTC drives and that one of their possible CRTCs, free (no mode, no outputs), could drive.
class SpareOutputs final {
public:
    /// \a drivenBefore are outputs that displays drove before, which count as disconnected whatever
    /// the driver calls them now. They come first, so that run after run takes the same outputs
    /// rather than the next ones; within each group in the order of the output ids, so the same
    /// server state always gives the same list. Two outputs may name the same free CRTC; only one
    /// of them can take it.
    static std::vector<SpareOutput> in(const RandrState& state,
                                       const std::vector<std::uint32_t>& drivenBefore = {});
};

} // namespace lumbra
