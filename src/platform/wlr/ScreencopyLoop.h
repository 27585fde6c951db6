#pragma once

#include "model/Result.h"
#include "platform/SourceFrame.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <QString>

namespace lumbra {

/// Copies the pictures of one output of a wlroots compositor, on a thread and a Wayland
/// connection of its own, into shared memory, and hands each to a sink with the areas that
/// changed. Each copy waits in the compositor until something on the output changes, so a still
/// output costs nothing; copies are asked for at most once an interval.
class ScreencopyLoop final {
public:
    using Clock = std::chrono::steady_clock;

    struct Settings {
        QString outputName;
        bool showsCursor = true;
        Clock::duration interval = std::chrono::milliseconds(16);
    };

    /// Starts at once. \a onStarted is called once, on the loop's thread: with success when the
    /// output was found, and then the pictures and, when the copying ends by itself, the reason
    /// go to \a sink; otherwise with why not, and nothing follows.
    ScreencopyLoop(Settings settings, std::shared_ptr<SourceFrameSink> sink,
                   std::function<void(Result<Done>)> onStarted);
    /// Stops the copying; once this returns, the sink gets no further call.
    ~ScreencopyLoop();

    ScreencopyLoop(const ScreencopyLoop&) = delete;
    ScreencopyLoop& operator=(const ScreencopyLoop&) = delete;

    /// Hands the sink the latest picture again, whole (a still output sends no new one). Any thread.
    void feedAgain();

private:
    class Copier;

    void wake();

    const int m_wake; ///< an eventfd that brings the thread out of its wait
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_feedAgain{false};
    std::thread m_thread;
};

} // namespace lumbra
