#pragma once

#include <QString>

#include <sys/types.h>

namespace lumbra::bench {

/// Runs every measurement on the X server of $DISPLAY and prints the table: the real program's
/// processor time, frame rate and latency with 1, 4 and 16 displays while a client draws on one,
/// beside ffmpeg's x11grab and GStreamer's ximagesrc on the same area; its cost when idle and when
/// the physical monitor is drawn on; a 4K redraw against the floor of XRender scaling; and its
/// start-up beside a bare Qt window. Each figure beside its target.
class BenchRunner final {
public:
    struct Options {
        pid_t xvfb = 0;
        double seconds = 5;  ///< per processor-time measurement
        int changes = 40;    ///< colour changes per latency measurement
        int startupRuns = 7; ///< per program, of which the median counts
        QString app;         ///< the lumbra binary
        QString bareWindow;  ///< the bare Qt window
    };

    explicit BenchRunner(Options options) : m_options(std::move(options)) {}

    /// The process's exit status: 0 when every target is met.
    int run();

private:
    Options m_options;
};

} // namespace lumbra::bench
