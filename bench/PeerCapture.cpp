/*
 * Runs another capture program as a child process and reads its frame count from the text it
 * prints. Each factory pairs a command line with the pattern that finds the count in that
 * program's output. The constructor starts the child at once and the destructor ends it. In
 * between, frames() adds new output to a buffer and searches that, using QProcess's blocking
 * waits, so no event loop has to run.
 */
#include "PeerCapture.h"

#include <cstdio>

namespace lumbra::bench {

std::unique_ptr<PeerCapture> PeerCapture::ffmpeg(const QRect& area)
{
    // x11grab takes its origin as part of the input name: display :99 with an area at 100,50
    // becomes ":99+100,50".
    const QString input =
        QStringLiteral("%1+%2,%3").arg(qEnvironmentVariable("DISPLAY")).arg(area.x()).arg(area.y());
    return std::unique_ptr<PeerCapture>(
        new PeerCapture(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-nostdin"),
                         QStringLiteral("-loglevel"),
                         QStringLiteral("error"),
                         QStringLiteral("-progress"),
                         QStringLiteral("pipe:1"),
                         QStringLiteral("-stats_period"),
                         QStringLiteral("0.5"),
                         QStringLiteral("-f"),
                         QStringLiteral("x11grab"),
                         QStringLiteral("-draw_mouse"),
                         QStringLiteral("1"),
                         QStringLiteral("-framerate"),
                         QStringLiteral("60"),
                         QStringLiteral("-video_size"),
                         QStringLiteral("%1x%2").arg(area.width()).arg(area.height()),
                         QStringLiteral("-i"),
                         input,
                         QStringLiteral("-vf"),
                         QStringLiteral("scale=480:-1"),
                         QStringLiteral("-f"),
                         QStringLiteral("null"),
                         QStringLiteral("-")},
                        QStringLiteral("frame=(\\d+)")));
}

// QRect::right() is x + width - 1, so an area 1920 wide at x 100 gives endx=2019, the last column
// inside it. The -v flag makes gst-launch print property changes, among them the fpsdisplaysink
// message that holds the "rendered: " count.
std::unique_ptr<PeerCapture> PeerCapture::gstreamer(const QRect& area)
{
    // ximagesrc settles on 25 frames a second unless told; its end coordinates are inclusive.
    return std::unique_ptr<PeerCapture>(new PeerCapture(
        QStringLiteral("gst-launch-1.0"),
        {QStringLiteral("-v"), QStringLiteral("ximagesrc"), QStringLiteral("use-damage=true"),
         QStringLiteral("show-pointer=true"), QStringLiteral("startx=%1").arg(area.x()),
         QStringLiteral("starty=%1").arg(area.y()), QStringLiteral("endx=%1").arg(area.right()),
         QStringLiteral("endy=%1").arg(area.bottom()), QStringLiteral("!"),
         QStringLiteral("video/x-raw,framerate=60/1"), QStringLiteral("!"), QStringLiteral("videoscale"),
         QStringLiteral("!"), QStringLiteral("video/x-raw,width=480"), QStringLiteral("!"),
         QStringLiteral("fpsdisplaysink"), QStringLiteral("video-sink=fakesink"),
         QStringLiteral("text-overlay=false"), QStringLiteral("sync=false")},
        QStringLiteral("rendered: (\\d+)")));
}

PeerCapture::PeerCapture(const QString& program, const QStringList& arguments, const QString& count)
    : m_count(count)
{
    // Errors go straight to the benchmark's own stderr, which leaves only standard output to be
    // read for counts.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
    // A failed start is only reported: the object still exists, running() is false and frames()
    // returns nothing.
    if (!m_process.waitForStarted(5000))
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
}

PeerCapture::~PeerCapture()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

std::optional<double> PeerCapture::frames()
{
    // Both report twice a second; what waits in the pipe is read without blocking for long.
    while (m_process.waitForReadyRead(20))
        m_output += m_process.readAllStandardOutput();
    m_output += m_process.readAllStandardOutput();
    std::optional<double> latest;
    QRegularExpressionMatchIterator matches = m_count.globalMatch(QString::fromLatin1(m_output));
    // Later matches overwrite earlier ones: with frame=30 and frame=60 in the buffer the result is
    // 60. The text stays in m_output, so a call without new output finds the last count again.
    while (matches.hasNext())
        latest = matches.next().captured(1).toDouble();
    // Only the latest report matters; older output is dropped.
    if (m_output.size() > 65536)
        m_output = m_output.right(4096);
    return latest;
}

} // namespace lumbra::bench
