// The GNOME preview benchmark: the client's cost of previewing a compositor virtual monitor,
// side by side with GStreamer's PipeWire source on an equal monitor. Subcommands:
//   run SECONDS MUTTER_PID DRAWER     every measurement and the table (what bench/gnome-bench runs)
//   lumbra W H OUT_W                  a Lumbra display of W x H at 60 Hz previewed OUT_W wide;
//                                     prints "geometry X Y W H", then "count N" as frames arrive
//   hold W H                          a screen-cast session of its own; prints "node N", and once a
//                                     consumer has made the monitor, "geometry X Y W H"
// The children end when their standard input closes.
#include "ChildProcess.h"
#include "CountingPreview.h"
#include "CpuShares.h"
#include "StandardInput.h"

#include "platform/gnome/GnomeCaptureService.h"
#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/gnome/GnomeVirtualDisplayService.h"
#include "platform/gnome/MutterBus.h"
#include "platform/gnome/MutterDisplayConfig.h"
#include "platform/gnome/MutterDisplayState.h"
#include "platform/gnome/MutterScreenCast.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <set>
#include <thread>

#include <QCoreApplication>
#include <QStringList>

namespace lumbra::bench {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Each monitor becomes one string of connector, slash and serial, so connector A with serial 1
// gives A/1. newMonitorPlace builds the same string to tell new monitors from old, so the two
// forms must stay equal.
std::set<QString> monitorNames(const MutterDisplayState& state)
{
    std::set<QString> names;
    for (const MutterMonitor& m : state.monitors)
        names.insert(m.key.connector + QLatin1Char('/') + m.key.serial);
    return names;
}

// Where the monitor that is in \a state but not among \a before lies, once there is one.
std::optional<QRect> newMonitorPlace(const MutterDisplayConfig& config, const std::set<QString>& before)
{
    // The predicate leaves its finding here and waitFor's own result goes unused: a place still
    // empty after the five seconds means that no new monitor was laid out in time.
    std::optional<QRect> place;
    config.waitFor(
        [&](const MutterDisplayState& state) {
            for (const MutterMonitor& m : state.monitors) {
                if (before.count(m.key.connector + QLatin1Char('/') + m.key.serial))
                    continue;
                // A new monitor that belongs to no logical monitor has no geometry yet, so place
                // stays empty and the wait goes on.
                if (const MutterLogicalMonitor* logical = state.logicalMonitorOf(m.key))
                    place = state.geometryOf(*logical);
            }
            return place.has_value();
        },
        Clock::now() + 5s);
    return place;
}

void printPlace(const QRect& r)
{
    std::printf("geometry %d %d %d %d\n", r.x(), r.y(), r.width(), r.height());
    // The C library buffers whole blocks when stdout is a pipe, so without the flush a parent
    // waiting for this line would not see it.
    std::fflush(stdout);
}

// The steps depend on their order: note the present monitors, create the display, wait for its
// monitor, print the place, then preview it. A setup step that fails returns 2; after that the
// exit code is that of CountingPreview::run.
int lumbraSide(const QStringList& args)
{
    // A missing or non-numeric argument converts to 0, which the checks below turn into exit code
    // 2.
    const QSize size(args.value(0).toInt(), args.value(1).toInt());
    const int outWidth = args.value(2).toInt();
    const Result<std::shared_ptr<MutterBus>> bus = MutterBus::open();
    if (!bus || size.isEmpty() || outWidth <= 0)
        return 2;
    MutterDisplayConfig config(bus.value());
    // Must be read before the display is created. A later snapshot could already hold the new
    // monitor, and newMonitorPlace would then skip it as old and time out.
    const auto before = config.currentState();
    // One registry is shared by the service that creates the display and the capture service that
    // is later asked for it by ID.
    auto registry = std::make_shared<GnomeDisplayRegistry>();
    std::unique_ptr<GnomeVirtualDisplayService> displays = GnomeVirtualDisplayService::connect(registry);
    if (!displays || !before)
        return 2;
    DisplayDescriptor descriptor;
    descriptor.name = QStringLiteral("Bench");
    descriptor.maxPixelsWide = std::uint32_t(size.width());
    descriptor.maxPixelsHigh = std::uint32_t(size.height());
    VirtualDisplayService::Created created = displays->createDisplay(descriptor);
    std::unique_ptr<VirtualDisplayHandle> display = created ? std::move(created.value()) : nullptr;
    if (!display ||
        !display->applySettings({0, {{std::uint32_t(size.width()), std::uint32_t(size.height()), 60}}}))
        return 2;
    const std::optional<QRect> place = newMonitorPlace(config, monitorNames(*before));
    if (!place)
        return 2;
    printPlace(*place);

    GnomeCaptureService capture(registry);
    CaptureTarget target;
    target.displayID = display->displayID();
    StreamSettings settings;
    settings.width = std::uint32_t(size.width());
    settings.height = std::uint32_t(size.height());
    // The height follows the source's aspect ratio in integers, rounding down: 480 wide from 1920
    // x 1080 gives 480 * 1080 / 1920 = 270. The display handle is a local, so it outlives the
    // whole run.
    return CountingPreview::run(capture, target, settings,
                                QSize(outWidth, outWidth * size.height() / size.width()));
}

// Serves as the source for a consumer in another process, which needs the node to connect and
// whose connection makes the monitor appear. The two lines are therefore printed in that order,
// with the wait for the monitor in between.
int hold(const QStringList& args)
{
    const QSize size(args.value(0).toInt(), args.value(1).toInt());
    const Result<std::shared_ptr<MutterBus>> bus = MutterBus::open();
    if (!bus || size.isEmpty())
        return 2;
    MutterDisplayConfig config(bus.value());
    const auto before = config.currentState();
    Result<std::unique_ptr<MutterScreenCast>> started =
        MutterScreenCast::start(bus.value(), Clock::now() + 5s);
    // The reason exists only when the start failed, so it is read only then; if just the monitor
    // state is lacking, the message ends without one.
    if (!started || !before) {
        std::fprintf(stderr, "no screen cast: %s\n", started ? "" : qPrintable(started.reason()));
        return 2;
    }
    // Held until the function returns, so the cast object lives through the waiting loop below.
    const std::unique_ptr<MutterScreenCast> cast = std::move(started.value());
    std::printf("node %u\n", cast->nodeID());
    std::fflush(stdout);
    // The wait lasts five seconds from here, so a consumer has to attach to the printed node
    // within that time or the child exits with 2.
    const std::optional<QRect> place = newMonitorPlace(config, monitorNames(*before));
    if (!place)
        return 2;
    printPlace(*place);
    // The input is looked at ten times a second, so the end is noticed within about 100 ms at
    // hardly any processor cost.
    while (!StandardInput::closed())
        std::this_thread::sleep_for(100ms);
    return 0;
}

// Turns the four words after "geometry" into the drawer's single argument: 0, 0, 1920 and 1080
// become 0,0,1920,1080.
QString placeArgument(const QStringList& geometry)
{
    return geometry.join(QLatin1Char(','));
}

// Measures Lumbra busy, Lumbra idle and GStreamer busy one after another, each over the same
// number of seconds, and prints the rows only when all three exist. Returns 0 when both targets
// are met, 1 when one is missed and 2 when a measurement could not be made.
int run(const QStringList& args)
{
    const double seconds = args.value(0, QStringLiteral("10")).toDouble();
    const pid_t mutter = pid_t(args.value(1).toInt());
    const QString drawer = args.value(2);
    const QString self = QCoreApplication::applicationFilePath();
    const QString width = QStringLiteral("1920"), height = QStringLiteral("1080"),
                  out = QStringLiteral("480");

    std::printf("GNOME preview of a 1920x1080 virtual monitor at 480 wide, %.0f s per row\n", seconds);
    std::printf("(client and compositor CPU as %% of one core)\n\n");
    std::printf("%-44s %9s %11s %9s\n", "", "client", "compositor", "frames/s");

    std::optional<CpuShares> lumbraBusy, lumbraIdle, gstBusy;
    double lumbraRate = 0, gstRate = 0;
    {
        // The program starts itself again with another subcommand, so the client's processor time
        // is that of a separate process and leaves out this one's. The braces end the child's
        // scope before the GStreamer half begins.
        ChildProcess lumbra(self, {QStringLiteral("lumbra"), width, height, out});
        const QStringList place = lumbra.waitFor(QStringLiteral("geometry"), 10s);
        if (place.size() != 4) {
            std::fprintf(stderr, "the Lumbra display did not appear\n");
            return 2;
        }
        {
            // The inner braces limit the drawer to the busy measurement; the idle one below needs
            // a monitor on which nothing is drawn.
            ChildProcess draw(drawer,
                              {QStringLiteral("draw"), placeArgument(place), QStringLiteral("flash")});
            // Two seconds for the drawer and the stream to get going, so that starting up is not
            // part of the measured span.
            std::this_thread::sleep_for(2s);
            const int before = lumbra.latestCount();
            lumbraBusy = CpuShares::over(lumbra.pid(), mutter, seconds);
            // The counter runs from the child's start, so only its growth over the span counts:
            // from 120 to 720 in 10 s is 60 frames a second.
            lumbraRate = (lumbra.latestCount() - before) / seconds;
        }
        std::this_thread::sleep_for(1s);
        lumbraIdle = CpuShares::over(lumbra.pid(), mutter, seconds);
    }
    {
        ChildProcess session(self, {QStringLiteral("hold"), width, height});
        const QStringList node = session.waitFor(QStringLiteral("node"), 10s);
        if (node.size() != 1)
            return 2;
        // Started after the node is known, since the path argument names it, and before the wait
        // for the geometry, because the monitor comes into being only through this consumer.
        ChildProcess gst(QStringLiteral("gst-launch-1.0"),
                         {QStringLiteral("-v"), QStringLiteral("pipewiresrc"),
                          QStringLiteral("path=") + node[0], QStringLiteral("!"),
                          QStringLiteral("video/x-raw,width=%1,height=%2,framerate=0/1,max-framerate=60/1")
                              .arg(width, height),
                          QStringLiteral("!"), QStringLiteral("videoscale"), QStringLiteral("!"),
                          QStringLiteral("video/x-raw,width=%1").arg(out), QStringLiteral("!"),
                          // Counts what it renders and prints the count, at no cost worth naming.
                          QStringLiteral("fpsdisplaysink"), QStringLiteral("text-overlay=false"),
                          QStringLiteral("video-sink=fakesink")});
        const QStringList place = session.waitFor(QStringLiteral("geometry"), 10s);
        if (place.size() != 4) {
            std::fprintf(stderr, "GStreamer's monitor did not appear\n");
            return 2;
        }
        // Declared last and so destroyed first: the drawer goes before the GStreamer client, and
        // that before the session which owns the monitor.
        ChildProcess draw(drawer, {QStringLiteral("draw"), placeArgument(place), QStringLiteral("flash")});
        std::this_thread::sleep_for(2s);
        const int before = gst.latestCount();
        gstBusy = CpuShares::over(gst.pid(), mutter, seconds);
        gstRate = (gst.latestCount() - before) / seconds;
    }
    if (!lumbraBusy || !lumbraIdle || !gstBusy)
        return 2;

    // Shares are fractions of one core and are multiplied by 100 for print. A rate of 0 leaves the
    // last cell blank, as in the idle row; the temporary string behind qPrintable lives until
    // printf has returned.
    const auto row = [](const char* what, const CpuShares& s, double rate) {
        std::printf("%-44s %8.1f%% %10.1f%% %9s\n", what, 100 * s.client, 100 * s.compositor,
                    rate > 0 ? qPrintable(QString::number(rate, 'f', 1)) : "");
    };
    row("Lumbra, picture changing every frame", *lumbraBusy, lumbraRate);
    row("GStreamer pipewiresrc ! videoscale, same", *gstBusy, gstRate);
    row("Lumbra, idle monitor", *lumbraIdle, 0);
    // Compares client shares alone, the compositor's being only shown. With 0.02 of a core for
    // Lumbra and 0.08 for GStreamer the ratio is 0.25, which meets the target.
    const double ratio = gstBusy->client > 0 ? lumbraBusy->client / gstBusy->client : 0;
    const bool ratioMet = ratio <= 0.5;
    // The share is a fraction of a core, so 0.01 is the 1 % named in the message below.
    const bool idleMet = lumbraIdle->client < 0.01;
    std::printf("\nLumbra / GStreamer client: %.2f (target at most 0.50) %s\n", ratio,
                ratioMet ? "met" : "MISSED");
    std::printf("Lumbra idle client: %.2f%% (target under 1%%) %s\n", 100 * lumbraIdle->client,
                idleMet ? "met" : "MISSED");
    return ratioMet && idleMet ? 0 : 1;
}

} // namespace

} // namespace lumbra::bench

// Takes the subcommand off the list, so each function sees its own arguments from index 0. Only
// run has its argument count checked here; the other two check the converted values themselves.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    // removeFirst must not be called on an empty list, which is what a start without arguments
    // gives.
    if (!args.isEmpty())
        args.removeFirst();
    if (command == QLatin1String("lumbra"))
        return lumbra::bench::lumbraSide(args);
    if (command == QLatin1String("hold"))
        return lumbra::bench::hold(args);
    if (command == QLatin1String("run") && args.size() == 3)
        return lumbra::bench::run(args);
    std::fprintf(stderr, "usage: %s run SECONDS MUTTER_PID DRAWER | lumbra W H OUT_W | hold W H\n", argv[0]);
    return 2;
}
