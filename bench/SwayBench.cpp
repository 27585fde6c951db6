// The sway preview benchmark: the client's cost of previewing a headless sway output through
// wlr-screencopy, beside grim taking the same output in a loop. Subcommands:
//   run SECONDS SESSION_DIR DRAWER   every measurement and the table (what bench/sway-bench runs)
//   lumbra OUTPUT W H OUT_W          a preview stream of OUTPUT (W x H) at OUT_W wide; prints
//                                    "count N" as frames arrive, until stdin closes
// The session's X clients (the drawer) and grim run as the session's user, grim in the sway root.
#include "ChildProcess.h"
#include "CountingPreview.h"
#include "CpuShares.h"
#include "ProcessCpu.h"

#include "platform/wlr/WlrCaptureService.h"
#include "platform/wlr/WlrOutputDirectory.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <sys/resource.h>

namespace lumbra::bench {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The one display ID in this program; it links the capture target to the output that OneOutput
// describes.
constexpr std::uint32_t benchDisplay = 1;

// Stands in for a full output directory: it maps benchDisplay to the name and size given on the
// command line, and answers any other ID with an empty name and size.
class OneOutput final : public WlrOutputDirectory {
public:
    OneOutput(QString name, QSize size) : m_name(std::move(name)), m_size(size) {}
    std::vector<std::uint32_t> liveDisplays() override { return {benchDisplay}; }
    QString outputNameOf(std::uint32_t id) override { return id == benchDisplay ? m_name : QString(); }
    QSize pixelSize(std::uint32_t id) override { return id == benchDisplay ? m_size : QSize(); }

private:
    QString m_name;
    QSize m_size;
};

// Previews an output that already exists, so nothing is created or waited for here. Missing or
// non-numeric sizes convert to 0 and return 2; otherwise the exit code is that of
// CountingPreview::run.
int lumbraSide(const QStringList& args)
{
    const QString output = args.value(0);
    const QSize size(args.value(1).toInt(), args.value(2).toInt());
    const int outWidth = args.value(3).toInt();
    if (output.isEmpty() || size.isEmpty() || outWidth <= 0)
        return 2;
    WlrCaptureService capture(std::make_shared<OneOutput>(output, size));
    StreamSettings settings;
    settings.width = std::uint32_t(size.width());
    settings.height = std::uint32_t(size.height());
    settings.maxFrameRate = {60, 1};
    // The preview height keeps the aspect ratio, rounded down: 480 * 1080 / 1920 = 270.
    return CountingPreview::run(capture, {benchDisplay, {}}, settings,
                                QSize(outWidth, outWidth * size.height() / size.width()));
}

struct Row {
    double client = 0;     ///< share of one core
    double compositor = 0; ///< share of one core
    double rate = 0;       ///< pictures a second
    double rssMiB = 0;
};

// Reads the VmRSS line, which the kernel gives in units of 1024 bytes. Gives nothing when the
// process is gone or its status has no such line.
std::optional<double> residentMiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read whole: a file of /proc has no size, so atEnd() holds from the start.
    for (const QByteArray& line : status.readAll().split('\n')) {
        // From "VmRSS: 51200 kB" the label is cut, the blanks are trimmed and the first word is
        // taken: 51200 / 1024 is 50 MiB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return std::nullopt;
}

// The caller lets the child warm up first. The frame count is read on both sides of the processor
// measurement, and the memory once at its end.
std::optional<Row> measureChild(ChildProcess& child, pid_t sway, double seconds)
{
    const int before = child.latestCount();
    const std::optional<CpuShares> cpu = CpuShares::over(child.pid(), sway, seconds);
    const std::optional<double> rss = residentMiB(child.pid());
    if (!cpu || !rss) {
        std::fprintf(stderr, "the preview process %d is gone\n", int(child.pid()));
        return std::nullopt;
    }
    // Divides by the span that CpuShares reports rather than by the seconds asked for, so a wait
    // that ran long does not raise the rate.
    return Row{cpu->client, cpu->compositor, (child.latestCount() - before) / cpu->seconds, *rss};
}

// User and system time of this process's children that have ended and been waited for. A child
// still running, such as the drawer during the grim rows, adds nothing, so two readings differ
// only by what was reaped between them.
double childrenSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// grim run again and again for \a seconds, each shot waited for; its processor time is that of
// the children reaped meanwhile, its memory the largest any of them held.
std::optional<Row> measureGrim(const QStringList& grim, pid_t sway, double seconds)
{
    // The total also holds children reaped earlier, so the start value is kept and subtracted at
    // the end.
    const double cpu0 = childrenSeconds();
    const auto s0 = ProcessCpu::sample(sway);
    QElapsedTimer wall;
    wall.start();
    int shots = 0;
    // The time is checked only before a shot, so the last one may run past the limit. That is why
    // the results are divided by the elapsed time: 51 shots in 10.2 s are 5 a second, even if 10 s
    // were asked for.
    while (wall.nsecsElapsed() / 1e9 < seconds) {
        QProcess shot;
        // The picture goes to the null device, so this process spends no time on reading it, while
        // grim's error messages still reach the terminal.
        shot.setStandardOutputFile(QProcess::nullDevice());
        shot.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        shot.start(grim.front(), grim.mid(1));
        // Waiting does more than keep the shots in sequence: it reaps the child, and only then
        // does its time show in childrenSeconds. One failed shot gives up the whole row.
        if (!shot.waitForFinished(10000) || shot.exitCode() != 0) {
            std::fprintf(stderr, "grim failed\n");
            return std::nullopt;
        }
        ++shots;
    }
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const auto s1 = ProcessCpu::sample(sway);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    if (!s0 || !s1)
        return std::nullopt;
    // The compositor's time comes from its own two samples, since it is no child of this process.
    // The peak memory is reported in units of 1024 bytes, hence the division to MiB.
    return Row{(childrenSeconds() - cpu0) / elapsed, ProcessCpu::secondsBetween(*s0, *s1) / elapsed,
               shots / elapsed, double(usage.ru_maxrss) / 1024};
}

// A file that can't be opened gives the same empty string as an empty one, so callers test for
// emptiness. Trimming drops the line break at the end.
QString sessionFile(const QString& dir, const QString& name)
{
    QFile file(dir + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// Gathers the session's details, builds the command lines for the drawer and grim, then takes four
// measurements before printing any row. Returns 2 when the session's details are lacking, 1 when a
// row failed and 0 when all four were measured.
int run(const QStringList& args)
{
    const double seconds = args.value(0, QStringLiteral("10")).toDouble();
    const QString session = args.value(1);
    const QString drawer = args.value(2);
    // An absent or unreadable file converts to 0, which the check below rejects.
    const pid_t sway = pid_t(sessionFile(session, QStringLiteral("sway.pid")).toInt());
    const QString root = sessionFile(session, QStringLiteral("root"));
    const QString uid = sessionFile(session, QStringLiteral("uid"));
    const QString output = QStringLiteral("HEADLESS-1");
    const int width = 1920, height = 1080, out = 480;
    if (sway <= 0 || root.isEmpty() || uid.isEmpty())
        return 2;
    // A prefix for other commands: setpriv takes on the user and group, drops the supplementary
    // groups and runs what follows. In the grim command it has to come after nsenter and chroot,
    // which need the privileges it gives up.
    const QStringList asUser = {QStringLiteral("setpriv"), QStringLiteral("--reuid=") + uid,
                                QStringLiteral("--regid=") + uid, QStringLiteral("--clear-groups")};
    const QStringList drawCommand =
        asUser + QStringList{QStringLiteral("env"),
                             QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY"),
                             drawer,
                             QStringLiteral("draw"),
                             QStringLiteral("0,0,%1,%2").arg(width).arg(height),
                             QStringLiteral("flash")};
    // grim from the root, in the session's namespace, as the session's user.
    const QStringList grimBase =
        QStringList{QStringLiteral("nsenter"),
                    QStringLiteral("--target"),
                    sessionFile(session, QStringLiteral("namespace.pid")),
                    QStringLiteral("--mount"),
                    QStringLiteral("--"),
                    QStringLiteral("chroot"),
                    root} +
        asUser +
        QStringList{QStringLiteral("env"),
                    QStringLiteral("XDG_RUNTIME_DIR=") + qEnvironmentVariable("XDG_RUNTIME_DIR"),
                    QStringLiteral("WAYLAND_DISPLAY=") + qEnvironmentVariable("WAYLAND_DISPLAY"),
                    QStringLiteral("grim"),
                    QStringLiteral("-o"),
                    output};

    std::printf("sway preview of a %dx%d headless output at %d wide, %.0f s per row\n", width, height, out,
                seconds);
    std::printf(
        "(client and compositor CPU as %% of one core; grim's are the shots' own, one after another)\n\n");
    std::printf("%-46s %8s %11s %10s %9s\n", "", "client", "compositor", "frames/s", "RSS MiB");
    // An empty row is printed as failed, so one measurement that broke down does not hide the
    // others.
    const auto print = [](const char* what, const std::optional<Row>& row) {
        if (!row) {
            std::printf("%-46s %8s\n", what, "failed");
            return;
        }
        std::printf("%-46s %7.1f%% %10.1f%% %10.1f %9.1f\n", what, 100 * row->client, 100 * row->compositor,
                    row->rate, row->rssMiB);
    };

    const QString self = QCoreApplication::applicationFilePath();
    std::optional<Row> grimPng, grimPpm, lumbraBusy, lumbraIdle;
    {
        // The drawer lives to the end of this block, so both grim rows and the busy preview see
        // the same changing output.
        ChildProcess draw(drawCommand.front(), drawCommand.mid(1));
        std::this_thread::sleep_for(2s);
        // The final dash sends grim's picture to standard output, which measureGrim discards.
        grimPng = measureGrim(grimBase + QStringList{QStringLiteral("-")}, sway, seconds);
        // The same loop with uncompressed pictures, which shows how much of the first row is PNG
        // encoding.
        grimPpm = measureGrim(
            grimBase + QStringList{QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")}, sway,
            seconds);
        // Started only after both grim rows are done, so the compositor's share in them holds no
        // work for the preview. Declared after the drawer, it is destroyed before it.
        ChildProcess lumbra(self, {QStringLiteral("lumbra"), output, QString::number(width),
                                   QString::number(height), QString::number(out)});
        std::this_thread::sleep_for(2s);
        lumbraBusy = measureChild(lumbra, sway, seconds);
    }
    {
        // A fresh preview process after the drawer's scope has ended, so its count and memory hold
        // nothing from the busy row.
        ChildProcess lumbra(self, {QStringLiteral("lumbra"), output, QString::number(width),
                                   QString::number(height), QString::number(out)});
        std::this_thread::sleep_for(2s);
        lumbraIdle = measureChild(lumbra, sway, seconds);
    }
    print("Lumbra, output changing every frame", lumbraBusy);
    print("grim -o (PNG) in a loop, same", grimPng);
    print("grim -o -t ppm in a loop, same", grimPpm);
    print("Lumbra, still output", lumbraIdle);
    // Says only whether all four rows were measured; the figures themselves are not judged.
    return lumbraBusy && lumbraIdle && grimPng && grimPpm ? 0 : 1;
}

} // namespace

} // namespace lumbra::bench

// The application object comes first, since the argument list and the program path that run uses
// to start itself again both come from it.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    if (!args.isEmpty())
        args.removeFirst();
    if (command == QLatin1String("lumbra"))
        return lumbra::bench::lumbraSide(args);
    // Exactly three arguments are needed here, while lumbraSide checks its own; anything else ends
    // in the usage line and 2.
    if (command == QLatin1String("run") && args.size() == 3)
        return lumbra::bench::run(args);
    std::fprintf(stderr, "usage: %s run SECONDS SESSION_DIR DRAWER | lumbra OUTPUT W H OUT_W\n", argv[0]);
    return 2;
}
