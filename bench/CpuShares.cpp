/*
 * Samples two processes before and after a sleep and divides the processor time each used by the
 * time measured.
 */
#include "CpuShares.h"

#include "ProcessCpu.h"

#include <chrono>
#include <thread>

#include <QElapsedTimer>

namespace lumbra::bench {

std::optional<CpuShares> CpuShares::over(pid_t client, pid_t compositor, double seconds)
{
    const auto c0 = ProcessCpu::sample(client);
    const auto m0 = ProcessCpu::sample(compositor);
    QElapsedTimer wall;
    wall.start();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto c1 = ProcessCpu::sample(client);
    const auto m1 = ProcessCpu::sample(compositor);
    // Measured, since a sleep may overrun: 0.5 processor seconds over 5.1 s make 0.098.
    const double elapsed = wall.nsecsElapsed() / 1e9;
    if (!c0 || !c1 || !m0 || !m1)
        return std::nullopt;
    return CpuShares{ProcessCpu::secondsBetween(*c0, *c1) / elapsed,
                     ProcessCpu::secondsBetween(*m0, *m1) / elapsed, elapsed};
}

} // namespace lumbra::bench
