#pragma once

#include <memory>
#include <optional>

#include <QProcess>
#include <QRect>
#include <QRegularExpression>

namespace lumbra::bench {

/// Another program capturing an area of the screen the way our preview does (scaled to 480
/// pixels wide, cursor drawn), with what it reports of the frames it delivered.
class PeerCapture final {
public:
    /// `ffmpeg -f x11grab -draw_mouse 1 ... -vf scale=480:-1 -f null -` at 60 frames a second.
    static std::unique_ptr<PeerCapture> ffmpeg(const QRect& area);
    /// `gst-launch-1.0 ximagesrc use-damage=true ! videoscale ! video/x-raw,width=480 ! fakesink` at
    /// 60 frames a second, the sink inside fpsdisplaysink for its count.
    static std::unique_ptr<PeerCapture> gstreamer(const QRect& area);
    ~PeerCapture();

    PeerCapture(const PeerCapture&) = delete;
    PeerCapture& operator=(const PeerCapture&) = delete;

    pid_t pid() const { return pid_t(m_process.processId()); }
    bool running() const { return m_process.state() == QProcess::Running; }
    /// The frames delivered by its latest report; nothing before the first.
    std::optional<double> frames();

private:
    PeerCapture(const QString& program, const QStringList& arguments, const QString& count);

    QProcess m_process;
    QRegularExpression m_count;
    QByteArray m_output;
};

} // namespace lumbra::bench
