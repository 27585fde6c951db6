#pragma once

#include <functional>

namespace lumbra {

/// Runs a piece of blocking work (a wait on the compositor or on PipeWire) on a thread of its own
/// while the calling thread's event loop keeps serving timers, sockets and posted events, so that
/// windows, previews and other requests are not held up by it. User input waits until the work is
/// done. Work that must not run beside the main thread's own calls does not belong here.
class LoopServedWait final {
public:
    /// Returns once \a work has returned. Off the application's thread, or without an application,
    /// \a work runs right here.
    static void run(const std::function<void()>& work);
};

} // namespace lumbra
