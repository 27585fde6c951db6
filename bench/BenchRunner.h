#pragma once

#include <sys/types.h>

namespace lumbra::bench {

/// Runs every measurement on the X server of $DISPLAY and prints the table: for a 4K and a 1080p
/// virtual monitor, the processor time of our stream and of ffmpeg's x11grab under a 60 Hz redraw,
/// of our stream on a still monitor, and the latency of a change.
class BenchRunner final {
public:
    BenchRunner(pid_t xvfb, double seconds, int changes)
        : m_xvfb(xvfb), m_seconds(seconds), m_changes(changes)
    {}

    /// The process's exit status: 0 when every target is met.
    int run();

private:
    pid_t m_xvfb;
    double m_seconds;
    int m_changes;
};

} // namespace lumbra::bench
