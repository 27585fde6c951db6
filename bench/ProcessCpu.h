#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <sys/types.h>

namespace lumbra::bench {

/// The processor time a process's threads have run, from the scheduler's own account in
/// /proc/<pid>/task/<tid>/schedstat: in nanoseconds, where /proc/<pid>/stat counts clock ticks of
/// 10 ms, too coarse for a program that sleeps (0.1 % of a core over 5 s is half a tick).
class ProcessCpu final {
public:
    /// Nanoseconds run by each live thread.
    using Sample = std::map<pid_t, std::uint64_t>;

    /// Nothing when the process is gone.
    static std::optional<Sample> sample(pid_t pid);
    /// Seconds run from \a before to \a after: a thread in both counts its difference, one born
    /// between counts whole; one that ended between no longer shows and counts nothing.
    static double secondsBetween(const Sample& before, const Sample& after);
};

} // namespace lumbra::bench
