/*
 * Times a program's start by launching it and waiting for its window to be mapped, then ends it
 * whether or not the window came.
 */
#include "StartupTimer.h"

#include "startup-timing/MapWatch.h"

#include <chrono>
#include <memory>

#include <QProcess>

namespace lumbra::bench {

std::optional<double> StartupTimer::measure(const QString& program, const QProcessEnvironment& environment)
{
    using Clock = std::chrono::steady_clock;
    // Made before the start, so that no map is missed; the bare window has the main window's title.
    const std::unique_ptr<MapWatch> watch = MapWatch::connect("Lumbra!Lumbra!Lumbra!");
    if (!watch)
        return std::nullopt;

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    const auto started = Clock::now();
    process.start(program, {});
    // The deadline counts from the same instant as the result, so a slow launch uses up part of
    // the 20 seconds.
    const std::optional<Clock::time_point> mapped = watch->waitForMap(started + std::chrono::seconds(20));
    // Ended before the result is looked at, so a run that timed out leaves no program behind
    // either.
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!mapped)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(*mapped - started).count();
}

} // namespace lumbra::bench
