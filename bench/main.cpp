// The capture benchmark. Subcommands:
//   run XVFB_PID [SECONDS] [CHANGES] [RUNS]  every measurement and the table (what bench/capture-bench
//                                      runs): seconds per measurement, colour changes per latency,
//                                      start-ups per program
//   capture DISPLAY_ID WxH             a preview's stream, until stdin closes; prints "frames seconds"
//   draw X,Y,W,H [square|flash] [below]  at 60 Hz, a square moving over that area or all of it in
//                                      alternating colours, until stdin closes; below: under
//                                      every other window; prints "frames seconds"
//   floor X,Y,W,H                      at 60 Hz, that area scaled to 480x270 and read, until stdin
//                                      closes (the least a preview can cost)
#include "BenchRunner.h"
#include "FrameConsumer.h"
#include "MovingSquare.h"
#include "ScaleFloor.h"
#include "StandardInput.h"

#include "platform/x11/X11CaptureService.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

namespace lumbra::bench {

namespace {

int draw(const QStringList& args)
{
    const QStringList parts = args.value(0).split(QLatin1Char(','));
    if (parts.size() != 4)
        return 2;
    const QRect area(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    const bool flashes = args.value(1) == QLatin1String("flash");
    const std::unique_ptr<MovingSquare> square = MovingSquare::show(area);
    if (!square)
        return 2;
    if (args.value(2) == QLatin1String("below"))
        square->lower();
    const auto period = std::chrono::nanoseconds(1'000'000'000 / 60);
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    int frames = 0;
    while (!StandardInput::closed()) {
        if (flashes)
            square->flash();
        else
            square->step();
        ++frames;
        next += period;
        std::this_thread::sleep_until(next);
    }
    // The rate it kept, to show that the content really changed 60 times a second.
    std::printf("%d %.3f\n", frames,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::fflush(stdout);
    return 0;
}

int scaleFloor(const QStringList& args)
{
    const QStringList parts = args.value(0).split(QLatin1Char(','));
    if (parts.size() != 4)
        return 2;
    const QRect area(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    const std::unique_ptr<ScaleFloor> floor = ScaleFloor::create(area, QSize(480, 270));
    if (!floor)
        return 2;
    const auto period = std::chrono::nanoseconds(1'000'000'000 / 60);
    auto next = std::chrono::steady_clock::now();
    while (!StandardInput::closed() && floor->frame()) {
        next += period;
        std::this_thread::sleep_until(next);
    }
    return 0;
}

int capture(const QStringList& args)
{
    const std::uint32_t displayID = args.value(0).toUInt();
    const QStringList size = args.value(1).split(QLatin1Char('x'));
    std::unique_ptr<X11CaptureService> service = X11CaptureService::connect();
    if (!service || size.size() != 2)
        return 2;
    auto consumer = std::make_shared<FrameConsumer>();
    CaptureTarget target;
    target.displayID = displayID;
    target.hiddenProcessIDs = {QCoreApplication::applicationPid()};
    StreamSettings settings;
    const QSize full = service->displayPixelSize(displayID);
    settings.width = std::uint32_t(full.width());
    settings.height = std::uint32_t(full.height());
    settings.showsCursor = true;
    std::unique_ptr<CaptureStream> stream = service->makeStream(target, settings, consumer);
    stream->addFrameListener(consumer, MediaKind::Video);
    stream->setOutputSize(QSize(size[0].toInt(), size[1].toInt()));
    stream->start([](CaptureResult started) {
        if (!started) {
            std::fprintf(stderr, "capture failed: %s\n", qPrintable(started.reason().message));
            QCoreApplication::exit(2);
        }
    });
    QElapsedTimer clock;
    clock.start();
    StandardInput::quitWhenClosed(QCoreApplication::instance());
    const int status = QCoreApplication::exec();
    std::printf("%d %.3f %d\n", consumer->complete(), clock.elapsed() / 1000.0, consumer->idle());
    std::fflush(stdout);
    return status;
}

} // namespace

} // namespace lumbra::bench

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    args.removeFirst();
    if (command == QLatin1String("draw"))
        return lumbra::bench::draw(args);
    if (command == QLatin1String("floor"))
        return lumbra::bench::scaleFloor(args);
    if (command == QLatin1String("capture"))
        return lumbra::bench::capture(args);
    // The process id has no default, so "run" without one falls through to the usage text.
    if (command == QLatin1String("run") && !args.isEmpty()) {
        lumbra::bench::BenchRunner::Options options;
        options.xvfb = pid_t(args.value(0).toInt());
        // Missing arguments take the defaults: "run 1234" measures for 5 seconds, with 40 colour
        // changes and 7 start-ups.
        options.seconds = args.value(1, QStringLiteral("5")).toDouble();
        options.changes = args.value(2, QStringLiteral("40")).toInt();
        options.startupRuns = args.value(3, QStringLiteral("7")).toInt();
        // Both paths are macros that must expand to string literals, because QStringLiteral builds
        // its string at compile time.
        options.app = QStringLiteral(LUMBRA_BENCH_APP);
        options.bareWindow = QStringLiteral(LUMBRA_BENCH_BARE_WINDOW);
        return lumbra::bench::BenchRunner(options).run();
    }
    std::fprintf(stderr,
                 "usage: %s run XVFB_PID [SECONDS] [CHANGES] [RUNS] | capture DISPLAY_ID WxH | draw X,Y,W,H "
                 "[square|flash] [below] | floor X,Y,W,H\n",
                 argv[0]);
    return 2;
}
