#pragma once

#include <functional>

namespace lumbra {

/// The program's main loop as seen from code that has no Scheduler to hand: the capture interfaces
/// promise their completions on a later turn, and a stream may be gone by then.
class MainLoop final {
public:
    /// Runs \a task on a later turn of the main loop, never inside this call; without an application
    /// object (a tool, the end of the program) it is dropped.
    static void later(std::function<void()> task);
};

} // namespace lumbra
