#include "BenchRunner.h"

#include "LatencyProbe.h"
#include "ProcessCpu.h"

#include "platform/x11/ActiveMonitors.h"
#include "platform/x11/X11CaptureService.h"
#include "platform/x11/X11VirtualDisplayService.h"
#include "platform/x11/XcbConnection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QProcess>

namespace lumbra::bench {

namespace {

using namespace std::chrono_literals;

constexpr auto warmUp = 1500ms;

struct Load {
    double client = 0; ///< processor seconds per second of the measured client
    double server = 0; ///< the same for the X server
    double total() const { return client + server; }
};

// Processor seconds per wall-clock second of \a client (none: 0) and the X server over \a seconds.
std::optional<Load> measure(pid_t client, pid_t server, double seconds)
{
    const auto wall0 = std::chrono::steady_clock::now();
    const std::optional<double> c0 = client ? ProcessCpu::seconds(client) : 0.0;
    const std::optional<double> s0 = ProcessCpu::seconds(server);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::optional<double> c1 = client ? ProcessCpu::seconds(client) : 0.0;
    const std::optional<double> s1 = ProcessCpu::seconds(server);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    if (!c0 || !s0 || !c1 || !s1)
        return std::nullopt;
    return Load{(*c1 - *c0) / wall, (*s1 - *s0) / wall};
}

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

// Ends \a process and gives what it printed.
QString finish(QProcess& process)
{
    // Our own subcommands end when their input closes; ffmpeg ends on a signal.
    process.closeWriteChannel();
    if (!process.waitForFinished(1000))
        process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Runs \a process for the warm-up and the measurement; nothing when it died.
std::optional<Load> measureProcess(QProcess& process, pid_t server, double seconds)
{
    std::this_thread::sleep_for(warmUp);
    if (process.state() != QProcess::Running)
        return std::nullopt;
    return measure(pid_t(process.processId()), server, seconds);
}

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
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

QString rect(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// The loads under one kind of redraw.
struct UnderLoad {
    std::optional<Load> drawerOnly;
    std::optional<Load> ours;
    double oursFps = 0;
    std::optional<Load> ffmpeg;
};

struct Result {
    QSize size;
    UnderLoad square; ///< a square moving over the monitor
    UnderLoad flash;  ///< the whole monitor in a new colour each frame
    std::optional<Load> idle;
    std::vector<double> latencies;
};

} // namespace

int BenchRunner::run()
{
    const QString self = QCoreApplication::applicationFilePath();
    std::unique_ptr<X11VirtualDisplayService> displays = X11VirtualDisplayService::connect();
    std::unique_ptr<X11CaptureService> capture = X11CaptureService::connect();
    std::unique_ptr<XcbConnection> probe = XcbConnection::open(nullptr);
    if (!displays || !capture || !probe) {
        std::fprintf(stderr, "no X server with RandR 1.5 on $DISPLAY\n");
        return 2;
    }
    const QByteArray display = qgetenv("DISPLAY");

    std::vector<Result> results;
    for (const QSize size : {QSize(3840, 2160), QSize(1920, 1080)}) {
        Result result;
        result.size = size;
        DisplayDescriptor descriptor;
        descriptor.name = QStringLiteral("Bench %1x%2").arg(size.width()).arg(size.height());
        descriptor.maxPixelsWide = std::uint32_t(size.width());
        descriptor.maxPixelsHigh = std::uint32_t(size.height());
        descriptor.widthMM = size.width() * 0.25;
        descriptor.heightMM = size.height() * 0.25;
        descriptor.vendorID = 0xA5C1;
        descriptor.productID = 0xBE0 + std::uint32_t(results.size());
        std::unique_ptr<VirtualDisplayHandle> monitor = displays->createDisplay(descriptor);
        if (!monitor ||
            !monitor->applySettings(DisplaySettings{
                0, {DisplayMode{std::uint32_t(size.width()), std::uint32_t(size.height()), 60}}})) {
            std::fprintf(stderr, "cannot create a %dx%d monitor\n", size.width(), size.height());
            return 2;
        }
        const std::optional<ActiveMonitors> monitors = ActiveMonitors::query(*probe);
        const QRect geometry = monitors->geometryOf(monitor->displayID()).value_or(QRect());
        const QString id = QString::number(monitor->displayID());
        std::fprintf(stderr, "%dx%d monitor at %s\n", size.width(), size.height(),
                     qPrintable(rect(geometry)));

        const QString input = QStringLiteral("%1+%2,%3")
                                  .arg(QString::fromLocal8Bit(display))
                                  .arg(geometry.x())
                                  .arg(geometry.y());
        const QStringList ffmpegArguments = {QStringLiteral("-nostdin"),
                                             QStringLiteral("-loglevel"),
                                             QStringLiteral("error"),
                                             QStringLiteral("-f"),
                                             QStringLiteral("x11grab"),
                                             QStringLiteral("-draw_mouse"),
                                             QStringLiteral("0"),
                                             QStringLiteral("-framerate"),
                                             QStringLiteral("60"),
                                             QStringLiteral("-video_size"),
                                             QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                                             QStringLiteral("-i"),
                                             input,
                                             QStringLiteral("-f"),
                                             QStringLiteral("null"),
                                             QStringLiteral("-")};
        for (UnderLoad* load : {&result.square, &result.flash}) {
            const QString kind = load == &result.square ? QStringLiteral("square") : QStringLiteral("flash");
            std::unique_ptr<QProcess> drawer = launch(self, {QStringLiteral("draw"), rect(geometry), kind});
            if (!drawer)
                return 2;
            std::this_thread::sleep_for(warmUp);
            load->drawerOnly = measure(0, m_xvfb, m_seconds);
            if (auto ours = launch(self, {QStringLiteral("capture"), id, QStringLiteral("480x270")})) {
                load->ours = measureProcess(*ours, m_xvfb, m_seconds);
                const QString printed = finish(*ours);
                const double frames = printed.section(QLatin1Char(' '), 0, 0).toDouble();
                const double seconds = printed.section(QLatin1Char(' '), 1, 1).toDouble();
                load->oursFps = seconds > 0 ? frames / seconds : 0;
            }
            if (auto ffmpeg = launch(QStringLiteral("ffmpeg"), ffmpegArguments)) {
                load->ffmpeg = measureProcess(*ffmpeg, m_xvfb, m_seconds);
                finish(*ffmpeg);
            }
            finish(*drawer);
        }

        if (auto still = launch(self, {QStringLiteral("capture"), id, QStringLiteral("480x270")})) {
            result.idle = measureProcess(*still, m_xvfb, m_seconds);
            finish(*still);
        }

        result.latencies = LatencyProbe::measure(*capture, monitor->displayID(), geometry, m_changes);
        results.push_back(std::move(result));
    }

    bool allMet = true;
    std::printf("\n%-10s %-34s %9s %9s %9s %8s  %s\n", "monitor", "measure", "client", "Xvfb", "total", "fps",
                "target");
    for (const Result& r : results) {
        const QString name = QStringLiteral("%1x%2").arg(r.size.width()).arg(r.size.height());
        const auto row = [&](const char* what, const std::optional<Load>& load, double fps,
                             const QString& target) {
            if (!load) {
                std::printf("%-10s %-34s %9s\n", qPrintable(name), what, "failed");
                return;
            }
            std::printf("%-10s %-34s %8.2f%% %8.2f%% %8.2f%% %8s  %s\n", qPrintable(name), what,
                        load->client * 100, load->server * 100, load->total() * 100,
                        fps > 0 ? qPrintable(QString::number(fps, 'f', 1)) : "", qPrintable(target));
        };
        const bool is4k = r.size.width() >= 3840;
        const double limit = is4k ? 0.25 : 0.5;
        for (const UnderLoad* load : {&r.square, &r.flash}) {
            const bool square = load == &r.square;
            row(square ? "moving square: drawer alone" : "full flashes: drawer alone", load->drawerOnly, 0,
                {});
            row(square ? "  (a) ours, 480x270 preview" : "  ours, 480x270 preview", load->ours, load->oursFps,
                {});
            row(square ? "  (b) ffmpeg x11grab, 60 fps" : "  ffmpeg x11grab, 60 fps", load->ffmpeg, 0, {});
            if (!load->ours || !load->ffmpeg) {
                allMet = allMet && !square;
                continue;
            }
            const double ratio = load->ours->total() / load->ffmpeg->total();
            const bool met = ratio <= limit;
            if (square)
                allMet = allMet && met;
            std::printf("%-10s %-34s %38.3f  <= %.2f %s\n", qPrintable(name), "  ours / ffmpeg", ratio, limit,
                        square ? verdict(met) : (met ? "(met)" : "(missed)"));
            if (load->drawerOnly) {
                const double base = load->drawerOnly->server;
                std::printf("%-10s %-34s %38.3f\n", qPrintable(name), "  the same without the drawer's share",
                            (load->ours->total() - base) / (load->ffmpeg->total() - base));
            }
        }
        const bool idleMet = r.idle && r.idle->total() < 0.01;
        allMet = allMet && idleMet;
        row("(c) ours, still monitor", r.idle, 0, QStringLiteral("< 1.00% %1").arg(verdict(idleMet)));
        const double med = median(r.latencies);
        const bool latencyMet =
            r.latencies.size() * 10 >= std::size_t(m_changes) * 9 && med <= 1000.0 / 60 + 5;
        allMet = allMet && latencyMet;
        std::printf("%-10s %-34s %8.2f ms median, %.2f ms p90, %.2f ms max, %zu/%d arrived  <= 21.7 ms %s\n",
                    qPrintable(name), "(d) latency of a change", med, percentile(r.latencies, 0.9),
                    r.latencies.empty() ? 0.0 : *std::max_element(r.latencies.begin(), r.latencies.end()),
                    r.latencies.size(), m_changes, verdict(latencyMet));
    }
    return allMet ? 0 : 1;
}

} // namespace lumbra::bench
