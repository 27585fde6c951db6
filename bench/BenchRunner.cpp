/*
 * Takes every measurement in turn on one X server, gathers the results as rows in four sections,
 * and prints the table, ratios and targets at the end. The loads come from subcommands of this
 * same binary, started by launch() and ended by finish(), while measure() samples processor time
 * around a wait. A step that fails mostly leaves a row without a load, so the later steps still
 * run. The summary finds several rows by their index, so the order in which run() fills the
 * sections matters as much as their contents.
 */
#include "BenchRunner.h"

#include "AppSession.h"
#include "LatencyProbe.h"
#include "MovingSquare.h"
#include "PaintWatch.h"
#include "PeerCapture.h"
#include "ProcessCpu.h"
#include "StartupTimer.h"

#include "platform/x11/ActiveMonitors.h"
#include "platform/x11/X11CaptureService.h"
#include "platform/x11/X11VirtualDisplayService.h"
#include "platform/x11/XcbConnection.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace lumbra::bench {

namespace {

using namespace std::chrono_literals;

// Slept after a client or drawer is launched and before it is sampled, so that its start-up work
// stays out of the figures.
constexpr auto warmUp = 1500ms;
// Must differ from the size of the other displays, because AppSession::start() tells the first
// monitor apart by its size.
const QSize fullHd(1920, 1080);
const QSize uhd(3840, 2160);
// The displays beside the drawn one: smaller, so that sixteen fit on Xvfb's largest screen.
const QSize other(1280, 720);

struct Load {
    double client = 0; ///< processor seconds per second of the measured client
    double server = 0; ///< the same for the X server
    double wall = 0;   ///< seconds measured
    double total() const { return client + server; }
};

using Wait = std::function<void(double seconds)>;

void sleepFor(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Processor seconds per wall-clock second of \a client (none: 0) and the X server while \a wait runs.
std::optional<Load> measure(pid_t client, pid_t server, double seconds, const Wait& wait = sleepFor)
{
    const auto wall0 = std::chrono::steady_clock::now();
    // Without a client both samples are default ones, so its share comes out as 0 and the
    // measurement can still succeed.
    const std::optional<ProcessCpu::Sample> c0 = client ? ProcessCpu::sample(client) : ProcessCpu::Sample();
    const std::optional<ProcessCpu::Sample> s0 = ProcessCpu::sample(server);
    wait(seconds);
    const std::optional<ProcessCpu::Sample> c1 = client ? ProcessCpu::sample(client) : ProcessCpu::Sample();
    const std::optional<ProcessCpu::Sample> s1 = ProcessCpu::sample(server);
    // The wait may overrun what was asked, so the shares are divided by the time that really
    // passed: 0.6 processor seconds over 5.02 s give 0.1195, not 0.12.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    // One missing sample at either end voids the whole load, since a difference needs both.
    if (!c0 || !s0 || !c1 || !s1)
        return std::nullopt;
    return Load{ProcessCpu::secondsBetween(*c0, *c1) / wall, ProcessCpu::secondsBetween(*s0, *s1) / wall,
                wall};
}

// The child's errors pass straight through to ours, while its standard output stays buffered for
// finish() to read. The caller owns the process, and QProcess kills a child still running when it
// is destroyed, so an early return leaves none behind.
std::unique_ptr<QProcess> launch(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    if (!process->waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return nullptr;
    }
    return process;
}

// Ends one of our own subcommands, which end when their input closes, and gives what it printed.
QString finish(QProcess& process)
{
    process.closeWriteChannel();
    // Escalates from closed input to SIGTERM after 2 s and to SIGKILL after 5 s more, so a stuck
    // child delays the bench by a bounded time.
    if (!process.waitForFinished(2000))
        process.terminate();
    // For a child that has already ended waitForFinished() returns false at once, so kill() and
    // the second wait then do nothing.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Takes a copy, as it has to sort, and the caller's order stays as it was. An even count averages
// the middle two: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5. An empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The nearest rank, without interpolation: for 40 values and p = 0.95, 0.95 * 39 + 0.5 = 37.55
    // picks index 37, the 38th smallest. The min() keeps the index inside the list.
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

// The form in which the subcommands take an area, for example "0,0,1920,1080".
QString rect(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRgb colourOf(int i)
{
    // Neighbours differ in every channel, and no two in a row are alike.
    const int v = 40 + (i * 67) % 180;
    // v stays within 40 to 219. For i = 0 it is 40, giving red 40, green 215, blue 120; for i = 1
    // it is 107, giving 107, 148, 65. The alpha bits stay clear, and the colours repeat after 180
    // steps.
    return QRgb((v << 16) | ((255 - v) << 8) | ((v * 3) % 256));
}

// Frames a second from a subcommand's "frames seconds".
std::optional<double> ratePrinted(const QString& printed)
{
    // "300 5.0" gives 60. Missing or unreadable words convert to 0, so empty output fails the
    // check on the elapsed time and yields nothing instead of a rate.
    const double frames = printed.section(QLatin1Char(' '), 0, 0).toDouble();
    const double elapsed = printed.section(QLatin1Char(' '), 1, 1).toDouble();
    if (elapsed <= 0)
        return std::nullopt;
    return frames / elapsed;
}

// One line of the table.
struct Row {
    // Besides being printed, the start of this text is what run() searches for to find the peers'
    // rows again.
    QString what;
    // Nothing when the measurement failed; printSection() then prints "failed" and leaves out the
    // rest of the row.
    std::optional<Load> load;
    std::optional<double> fps;
    std::optional<std::vector<double>> latencies; ///< in milliseconds; nothing: not measurable
    // How many colour changes were asked for, printed beside the number that were seen, as in
    // (38/40).
    int changes = 0;
};

struct Section {
    QString title;
    std::vector<Row> rows;
};

// A virtual monitor of the bench's own, for the measurements without the program.
struct OwnMonitor {
    std::unique_ptr<VirtualDisplayHandle> handle;
    QRect geometry;
};

std::optional<OwnMonitor> makeMonitor(X11VirtualDisplayService& displays, const XcbConnection& probe,
                                      QSize size)
{
    DisplayDescriptor descriptor;
    descriptor.name = QStringLiteral("Bench %1x%2").arg(size.width()).arg(size.height());
    descriptor.maxPixelsWide = std::uint32_t(size.width());
    descriptor.maxPixelsHigh = std::uint32_t(size.height());
    // A quarter of a millimetre per pixel, so 1920x1080 claims to be 480 mm by 270 mm.
    descriptor.widthMM = size.width() * 0.25;
    descriptor.heightMM = size.height() * 0.25;
    descriptor.vendorID = 0xA5C1;
    // Gives the two sizes used here different products: 1920 / 1920 adds 1 and 3840 / 1920 adds 2.
    descriptor.productID = 0xBE0 + std::uint32_t(size.width() / 1920);
    OwnMonitor monitor;
    if (VirtualDisplayService::Created created = displays.createDisplay(descriptor))
        monitor.handle = std::move(created.value());
    if (!monitor.handle ||
        !monitor.handle->applySettings(
            DisplaySettings{0, {DisplayMode{std::uint32_t(size.width()), std::uint32_t(size.height()), 60}}}))
        return std::nullopt;
    // Asked after applySettings(), because the server's list then tells where the new monitor was
    // placed; the position is not chosen here.
    const std::optional<ActiveMonitors> monitors = ActiveMonitors::query(probe);
    if (!monitors)
        return std::nullopt;
    monitor.geometry = monitors->geometryOf(monitor.handle->displayID()).value_or(QRect());
    return monitor;
}

// The drawer alone: what the X server spends drawing, with no one capturing.
Row drawerAlone(const QString& self, const QRect& area, const QString& kind, bool below, pid_t xvfb,
                double seconds)
{
    Row row{QStringLiteral("drawer alone (Xvfb's share; fps: its own)"), {}, {}, {}, 0};
    QStringList arguments = {QStringLiteral("draw"), rect(area), kind};
    if (below)
        arguments.append(QStringLiteral("below"));
    if (auto drawer = launch(self, arguments)) {
        std::this_thread::sleep_for(warmUp);
        // Pid 0 stands for no client, so the client's share is 0 and its column prints blank.
        row.load = measure(0, xvfb, seconds);
        // The rate can be read once finish() has ended the drawer and collected its output.
        row.fps = ratePrinted(finish(*drawer));
    }
    return row;
}

// Owns the peer, which is destroyed before the next row is measured, so two peers never share the
// server. A peer that has stopped by the end of the warm-up gives a row without a load.
Row peerRow(const QString& what, std::unique_ptr<PeerCapture> peer, pid_t xvfb, double seconds)
{
    Row row{what, {}, {}, {}, 0};
    std::this_thread::sleep_for(warmUp);
    if (!peer->running())
        return row;
    const std::optional<double> before = peer->frames();
    row.load = measure(peer->pid(), xvfb, seconds);
    const std::optional<double> after = peer->frames();
    // The frames of the warm-up drop out in the difference: 100 before and 400 after, over 5 s,
    // make 60 a second.
    if (row.load && before && after)
        row.fps = (*after - *before) / row.load->wall;
    return row;
}

// The program's cost while \a kind is drawn on its first display, with the rate its preview paints at.
Row appUnderLoad(const QString& what, const QString& self, AppSession& app, const QString& kind, pid_t xvfb,
                 double seconds)
{
    Row row{what, {}, {}, {}, 0};
    auto drawer = launch(self, {QStringLiteral("draw"), rect(app.drawnMonitor()), kind});
    const std::unique_ptr<PaintWatch> watch = PaintWatch::create(app.drawnPreview());
    if (!drawer || !watch)
        return row;
    std::this_thread::sleep_for(warmUp);
    int paints = 0;
    // Counting the paints is itself the wait, so the frame rate and the processor time cover the
    // same stretch.
    row.load = measure(app.pid(), xvfb, seconds,
                       [&](double s) { paints = watch->countFor(std::chrono::duration<double>(s)); });
    if (row.load)
        row.fps = paints / row.load->wall;
    // Ends the drawer before the caller goes on to previewLatency(), which covers the same monitor
    // with a square of its own. The warning tells a slow drawer from a slow preview: the preview
    // cannot be expected to keep a rate that the drawer did not reach.
    if (const std::optional<double> drawn = ratePrinted(finish(*drawer)); drawn && *drawn < 59.5)
        std::fprintf(stderr, "the drawer kept only %.1f frames a second\n", *drawn);
    return row;
}

// From a colour drawn over the first display to the preview window showing it.
std::vector<double> previewLatency(AppSession& app, int changes)
{
    std::vector<double> latencies;
    const std::unique_ptr<MovingSquare> drawer = MovingSquare::show(app.drawnMonitor());
    const std::unique_ptr<PaintWatch> watch = PaintWatch::create(app.drawnPreview());
    if (!drawer || !watch)
        return latencies;
    // Half a second for the new square and its first previews to settle before anything is timed.
    watch->countFor(500ms);
    for (int i = 0; i < changes; ++i) {
        const QRgb colour = colourOf(i);
        // Read before fill(), so the time spent sending the change counts towards the latency.
        const auto sent = std::chrono::steady_clock::now();
        drawer->fill(colour);
        // A colour that does not show within a second adds no entry, so the list may be shorter
        // than the number of changes.
        if (const auto painted = watch->waitForColour(colour, 1000ms))
            latencies.push_back(std::chrono::duration<double, std::milli>(*painted - sent).count());
        // Uneven pauses, so changes fall at every point of the frame interval.
        watch->countFor(std::chrono::milliseconds(40 + (i * 7) % 30));
    }
    return latencies;
}

QString percent(double share)
{
    // Seven places and the sign make eight columns, the width of the headings: 0.1234 becomes "
    // 12.34%".
    return QString::asprintf("%7.2f%%", share * 100);
}

void printSection(const Section& section)
{
    std::printf("\n%s\n", qPrintable(section.title));
    for (const Row& row : section.rows) {
        // Two spaces and a name padded to 52 fill the 54 columns that the heading reserves.
        QString line = QStringLiteral("  %1").arg(row.what, -52);
        if (!row.load) {
            std::printf("%s %s\n", qPrintable(line), "failed");
            continue;
        }
        // A row without a client gets eight blanks, which keeps the server's column in place.
        line += row.load->client > 0 ? percent(row.load->client) : QStringLiteral("%1").arg(QString(), 8);
        line += QLatin1Char(' ') + percent(row.load->server) + QLatin1Char(' ') + percent(row.load->total());
        line += row.fps ? QString::asprintf(" %6.1f", *row.fps) : QStringLiteral("       ");
        if (row.latencies)
            line += QString::asprintf("  %6.1f / %6.1f ms (%zu/%d)", median(*row.latencies),
                                      percentile(*row.latencies, 0.95), row.latencies->size(), row.changes);
        else if (row.fps && row.load->client > 0)
            line += QStringLiteral("  not measurable");
        std::printf("%s\n", qPrintable(line));
    }
}

} // namespace

// Returns 2 when the X server or a monitor or drawer it cannot do without is missing, 1 when a
// target is missed or could not be measured, and 0 otherwise.
int BenchRunner::run()
{
    const QString self = QCoreApplication::applicationFilePath();
    const pid_t xvfb = m_options.xvfb;
    const double seconds = m_options.seconds;
    std::unique_ptr<X11VirtualDisplayService> displays = X11VirtualDisplayService::connect();
    std::unique_ptr<X11CaptureService> capture = X11CaptureService::connect();
    std::unique_ptr<XcbConnection> probe = XcbConnection::open(nullptr);
    if (!displays || !capture || !probe) {
        std::fprintf(stderr, "no X server with RandR 1.5 on $DISPLAY\n");
        return 2;
    }
    // Queried before any virtual monitor is made, so the first entry can be taken for the physical
    // one.
    const std::optional<ActiveMonitors> physicalMonitors = ActiveMonitors::query(*probe);
    if (!physicalMonitors || physicalMonitors->all().empty())
        return 2;
    const QRect physical = physicalMonitors->all().front().geometry;
    const auto progress = [](const char* what) { std::fprintf(stderr, "measuring: %s\n", what); };

    // A moving square on a 1080p monitor: the peers, then the program with more and more displays.
    Section square{QStringLiteral("1920x1080 display, a square moving at 60 Hz"), {}};
    {
        progress("peers on 1920x1080");
        // Lives until the end of this block, so the bench's own monitor handle is released before
        // the program is started with its displays.
        std::optional<OwnMonitor> monitor = makeMonitor(*displays, *probe, fullHd);
        if (!monitor)
            return 2;
        // Has to stay the first row: its server share is subtracted later from every load on the
        // 1080p display.
        square.rows.push_back(
            drawerAlone(self, monitor->geometry, QStringLiteral("square"), false, xvfb, seconds));
        // One drawer runs on under both peers and the capture stream, so all three see the same
        // content.
        auto drawer =
            launch(self, {QStringLiteral("draw"), rect(monitor->geometry), QStringLiteral("square")});
        if (!drawer)
            return 2;
        square.rows.push_back(peerRow(QStringLiteral("ffmpeg x11grab -draw_mouse 1, scale=480:-1"),
                                      PeerCapture::ffmpeg(monitor->geometry), xvfb, seconds));
        square.rows.push_back(peerRow(QStringLiteral("gst ximagesrc use-damage=true, videoscale 480"),
                                      PeerCapture::gstreamer(monitor->geometry), xvfb, seconds));
        Row stream{QStringLiteral("capture stream alone, nothing painted"), {}, {}, {}, m_options.changes};
        // 480x270 is a quarter of 1920x1080 each way, matching the width of 480 that the peers
        // scale to.
        if (auto ours =
                launch(self, {QStringLiteral("capture"), QString::number(monitor->handle->displayID()),
                              QStringLiteral("480x270")})) {
            std::this_thread::sleep_for(warmUp);
            stream.load = measure(pid_t(ours->processId()), xvfb, seconds);
            stream.fps = ratePrinted(finish(*ours));
        }
        // The square has to stop first, because the latency probe works on the same area.
        finish(*drawer);
        stream.latencies = LatencyProbe::measure(*capture, monitor->handle->displayID(), monitor->geometry,
                                                 m_options.changes);
        square.rows.push_back(std::move(stream));
    }
    Section still{QStringLiteral("nothing drawn"), {}};
    Section onPhysical{QStringLiteral("physical monitor, a square moving under the previews"), {}};
    // The first row here as well, as the baseline for the cost per open preview.
    onPhysical.rows.push_back(drawerAlone(self, physical, QStringLiteral("square"), true, xvfb, seconds));
    // Index i belongs to the i-th count of the loop below, so a start that fails still appends an
    // empty entry.
    std::vector<std::optional<Load>> appLoads; // for 1, 4 and 16 displays
    std::optional<double> slowestFps;
    for (const int count : {1, 4, 16}) {
        const QByteArray what = QStringLiteral("lumbra with %1 displays").arg(count).toLocal8Bit();
        progress(what.constData());
        std::vector<QSize> sizes(std::size_t(count), other);
        sizes.front() = fullHd;
        const std::unique_ptr<AppSession> app = AppSession::start(m_options.app, sizes, *probe);
        const QString name = count == 1 ? QStringLiteral("lumbra, 1 display")
                                        : QStringLiteral("lumbra, %1 displays").arg(count);
        if (!app) {
            std::fprintf(stderr, "lumbra did not come up with %d displays\n", count);
            square.rows.push_back(Row{name, {}, {}, {}, 0});
            appLoads.push_back(std::nullopt);
            continue;
        }
        std::this_thread::sleep_for(warmUp);
        // The idle cost and the physical monitor are measured with the most displays alone, and
        // before any drawing on the program's first display.
        if (count == 16) {
            // Four times as long: a tick of processor time (10 ms) in one measurement is 0.2 % of a core at 5
            // s.
            still.rows.push_back(Row{name, measure(app->pid(), xvfb, 4 * seconds), {}, {}, 0});
            auto drawer = launch(self, {QStringLiteral("draw"), rect(physical), QStringLiteral("square"),
                                        QStringLiteral("below")});
            std::this_thread::sleep_for(warmUp);
            onPhysical.rows.push_back(Row{name, measure(app->pid(), xvfb, seconds), {}, {}, 0});
            if (drawer)
                finish(*drawer);
        }
        Row row = appUnderLoad(count == 1 ? name : name + QStringLiteral(", drawing on one"), self, *app,
                               QStringLiteral("square"), xvfb, seconds);
        row.latencies = previewLatency(*app, m_options.changes);
        row.changes = m_options.changes;
        // The load and the frame rate are read before the row is moved into the table.
        appLoads.push_back(row.load);
        if (row.fps)
            slowestFps = std::min(slowestFps.value_or(*row.fps), *row.fps);
        // Places the program's rows after the drawer's and ahead of the peers, at index 1, 2 and 3
        // for 1, 4 and 16 displays. The four rows already there keep the index in range even when
        // an earlier count failed and was appended at the end.
        square.rows.insert(square.rows.begin() + 1 + (count == 1 ? 0 : count == 4 ? 1 : 2), std::move(row));
    }

    // The whole of a 4K monitor redrawn each frame: the floor of scaling it, then the program.
    Section redraw{QStringLiteral("3840x2160 display, the whole monitor redrawn at 60 Hz"), {}};
    {
        progress("3840x2160 redraw");
        std::optional<OwnMonitor> monitor = makeMonitor(*displays, *probe, uhd);
        if (!monitor)
            return 2;
        // This section is read by index later: 0 is the drawer, 1 the floor, 2 the program. Each
        // is added even when its measurement fails, so the places hold.
        redraw.rows.push_back(
            drawerAlone(self, monitor->geometry, QStringLiteral("flash"), false, xvfb, seconds));
        auto drawer =
            launch(self, {QStringLiteral("draw"), rect(monitor->geometry), QStringLiteral("flash")});
        Row floor{QStringLiteral("floor: XRender scale to 480x270, read by MIT-SHM"), {}, {}, {}, 0};
        if (auto scaler = launch(self, {QStringLiteral("floor"), rect(monitor->geometry)})) {
            std::this_thread::sleep_for(warmUp);
            floor.load = measure(pid_t(scaler->processId()), xvfb, seconds);
            finish(*scaler);
        }
        // The drawer ends here, since appUnderLoad() launches another for the program's own
        // monitor.
        if (drawer)
            finish(*drawer);
        redraw.rows.push_back(std::move(floor));
    }
    if (const std::unique_ptr<AppSession> app = AppSession::start(m_options.app, {uhd}, *probe)) {
        std::this_thread::sleep_for(warmUp);
        redraw.rows.push_back(appUnderLoad(QStringLiteral("lumbra, 1 display"), self, *app,
                                           QStringLiteral("flash"), xvfb, seconds));
    } else {
        redraw.rows.push_back(Row{QStringLiteral("lumbra, 1 display"), {}, {}, {}, 0});
    }

    // Start-up, the two programs in turn so that a drift in the machine's load touches both alike.
    progress("start-up");
    std::vector<double> appStarts;
    std::vector<double> bareStarts;
    // The user's environment with the platform set to xcb, so that the bare window opens on the X
    // server even in a Wayland session.
    QProcessEnvironment bareEnvironment = QProcessEnvironment::systemEnvironment();
    bareEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (int i = 0; i < m_options.startupRuns; ++i) {
        // A failed run is left out of the median, so the number of runs that counted is printed
        // for each program.
        if (const auto ms = StartupTimer::measure(m_options.bareWindow, bareEnvironment))
            bareStarts.push_back(*ms);
        // A fresh folder for each run, removed at the end of the turn, so no start finds settings
        // left by the one before. No displays are saved in it.
        QTemporaryDir dir;
        if (AppSession::prepare(dir.path(), {}))
            if (const auto ms = StartupTimer::measure(m_options.app, AppSession::environment(dir.path())))
                appStarts.push_back(*ms);
    }

    std::printf("\n%-54s %8s %8s %8s %6s  %s\n", "(processor time in % of one core)", "client", "Xvfb",
                "total", "fps", "latency median / p95");
    for (const Section* section : {&square, &still, &onPhysical, &redraw})
        printSection(*section);
    std::printf("\nstart-up, exec to the first window mapped (median of %d)\n", m_options.startupRuns);
    std::printf("  %-52s %8.1f ms (%zu runs)\n", "bare Qt Widgets window", median(bareStarts),
                bareStarts.size());
    std::printf("  %-52s %8.1f ms (%zu runs)\n", "lumbra, main window", median(appStarts), appStarts.size());

    // What the program adds to the X server beyond the drawing itself.
    const std::optional<Load>& drawer1080 = square.rows.front().load;
    // Client and server together, less what the server spends on the drawing alone. A client at
    // 0.10 and a server at 0.09 over a drawer's 0.04 leave 0.15.
    const auto beyond = [&](const std::optional<Load>& load,
                            const std::optional<Load>& drawer) -> std::optional<double> {
        if (!load || !drawer)
            return std::nullopt;
        return load->total() - drawer->server;
    };
    std::printf("\n%-56s %6s   %6s\n", "ratios of processor time, 1920x1080 moving square", "total",
                "beyond");
    std::printf("%-56s %6s   %6s\n", "", "", "drawer");
    const auto findRow = [](const Section& section, const QString& prefix) -> const Row* {
        for (const Row& row : section.rows)
            if (row.what.startsWith(prefix))
                return &row;
        return nullptr;
    };
    const Row* ffmpeg = findRow(square, QStringLiteral("ffmpeg"));
    const Row* gst = findRow(square, QStringLiteral("gst"));
    const int counts[] = {1, 4, 16};
    for (std::size_t i = 0; i < appLoads.size(); ++i) {
        for (const Row* peer : {ffmpeg, gst}) {
            if (!appLoads[i] || !peer || !peer->load)
                continue;
            // The first two words name the peer, as in "ffmpeg x11grab".
            std::printf("  lumbra, %2d display%s / %-29s %6.2f   %6.2f\n", counts[i],
                        counts[i] == 1 ? " " : "s", qPrintable(peer->what.section(QLatin1Char(' '), 0, 1)),
                        appLoads[i]->total() / peer->load->total(),
                        *beyond(appLoads[i], drawer1080) / *beyond(peer->load, drawer1080));
        }
    }

    bool allMet = true;
    std::printf("\n%-62s %10s %10s  %s\n", "targets", "measured", "target", "");
    // A value that could not be measured prints as "-" and counts as missed, so a failed step
    // cannot end in status 0. Relations are read by their first characters: "<=", "<", and
    // anything else as at least.
    const auto target = [&](const char* what, std::optional<double> value, const char* unit,
                            const char* relation, double limit) {
        const bool met =
            value &&
            (relation[0] == '<' ? (relation[1] == '=' ? *value <= limit : *value < limit) : *value >= limit);
        allMet = allMet && met;
        // Three decimals below 1, so that 0.096 does not show as 0.10 beside a limit of 0.10.
        std::printf("  %-60s %9s%s %3s %.2f%s  %s\n", what,
                    value ? qPrintable(QString::number(*value, 'f', std::abs(*value) < 1 ? 3 : 2)) : "-",
                    unit, relation, limit, unit, met ? "met" : "NOT MET");
    };
    const std::optional<double> one = beyond(appLoads[0], drawer1080);
    const std::optional<double> sixteen =
        appLoads.size() > 2 ? beyond(appLoads[2], drawer1080) : std::nullopt;
    // The ratio needs a positive divisor. With 0.20 for one display and 0.24 for sixteen it is
    // 1.2, within the limit.
    target("16 displays / 1 display, drawing on one (beyond the drawer)",
           one && sixteen && *one > 0 ? std::optional(*sixteen / *one) : std::nullopt, "x", "<=", 1.25);
    // Empty when the program did not come up with 16 displays. The reference keeps the temporary
    // made by the conditional alive.
    const std::optional<Load>& idle16 = still.rows.empty() ? std::nullopt : still.rows.front().load;
    std::optional<double> perPreview;
    if (onPhysical.rows.size() > 1 && onPhysical.rows[1].load && idle16 && onPhysical.rows[0].load)
        perPreview =
            (onPhysical.rows[1].load->total() - onPhysical.rows[0].load->server - idle16->total()) * 100 / 16;
    target("drawing on the physical monitor, points per open preview", perPreview, "", "<=", 0.5);
    target("60 Hz content, slowest preview of 1, 4, 16 displays (fps)", slowestFps, "", ">=", 59.5);
    std::optional<double> redrawRatio;
    // With 0.30 beyond the drawer for the program and 0.20 for the floor, the ratio is 1.5.
    if (redraw.rows.size() > 2 && redraw.rows[1].load)
        if (const auto app = beyond(redraw.rows[2].load, redraw.rows[0].load))
            redrawRatio = *app / *beyond(redraw.rows[1].load, redraw.rows[0].load);
    target("4K whole-screen redraw / floor (beyond the drawer)", redrawRatio, "x", "<=", 2.0);
    target("start-up / bare Qt window",
           appStarts.empty() || bareStarts.empty() ? std::nullopt
                                                   : std::optional(median(appStarts) / median(bareStarts)),
           "x", "<=", 1.5);
    target("idle with 16 displays (% of a core, client + Xvfb)",
           idle16 ? std::optional(idle16->total() * 100) : std::nullopt, "%", "<", 0.1);
    return allMet ? 0 : 1;
}

} // namespace lumbra::bench
