#pragma once

#include <optional>

#include <sys/types.h>

namespace lumbra::bench {

/// The processor time a client and the compositor ran over a stretch of time, as shares of one core.
struct CpuShares {
    double client = 0;
    double compositor = 0;
    double seconds = 0; ///< the stretch as the wall clock measured it

    /// Sleeps for \a seconds between the samples; nothing when either process is gone by the end.
    static std::optional<CpuShares> over(pid_t client, pid_t compositor, double seconds);
};

} // namespace lumbra::bench
