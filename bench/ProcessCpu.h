#pragma once

#include <optional>
#include <sys/types.h>

namespace lumbra::bench {

/// The processor time a process has used so far, user and system, from /proc.
class ProcessCpu final {
public:
    /// Seconds; nothing when the process is gone.
    static std::optional<double> seconds(pid_t pid);
};

} // namespace lumbra::bench
