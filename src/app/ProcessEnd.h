#pragma once

#include <chrono>

#include <QtGlobal>

namespace lumbra {

/// Whether another process of this machine has ended, for a start that asked it to.
class ProcessEnd final {
public:
    ProcessEnd() = delete;

    /// True once \a pid runs no more: gone, or ended and only not yet collected by its parent.
    static bool hasEnded(qint64 pid);
    /// Waits up to \a timeout for hasEnded(\a pid); its last answer.
    static bool waitFor(qint64 pid, std::chrono::milliseconds timeout);
};

} // namespace lumbra
