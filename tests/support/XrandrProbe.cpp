/*
 * Runs the xrandr tool and turns its text output into values a test can compare. Calls end in one
 * helper that starts the process and hands back its output or nothing, and the parsers work on
 * that text. Nothing is cached: a lookup by name or by output runs xrandr again and searches the
 * new list.
 */
#include "XrandrProbe.h"

#include <algorithm>

#include <QProcess>
#include <QRegularExpression>

namespace lumbra::test {

namespace {

std::optional<QString> xrandrOutput(const QStringList& arguments)
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), arguments);
    // A missing program or a run longer than 10 seconds fails the wait. The exit status is tested
    // before the exit code because the code means nothing after a crash.
    if (!xrandr.waitForFinished(10000) || xrandr.exitStatus() != QProcess::NormalExit ||
        xrandr.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(xrandr.readAllStandardOutput());
}

} // namespace

void PrintTo(const ListedMonitor& m, std::ostream* os)
{
    *os << '"' << m.name.toStdString() << "\" " << m.geometry.width() << '/' << m.millimetres.width() << 'x'
        << m.geometry.height() << '/' << m.millimetres.height() << '+' << m.geometry.x() << '+'
        << m.geometry.y() << " [" << m.outputs.toStdString() << ']';
}

std::optional<std::vector<ListedMonitor>> XrandrProbe::monitors()
{
    const std::optional<QString> text = xrandrOutput({QStringLiteral("--listmonitors")});
    if (!text)
        return std::nullopt;
    // " 1: +*Name with spaces 1920/508x1080/286+1920+0  output1 output2": '+' marks automatic
    // monitors, '*' the primary one.
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*\d+: (\+?)(\*?)(.*) (\d+)/(\d+)x(\d+)/(\d+)\+(-?\d+)\+(-?\d+)\s*(.*)$)"));
    std::vector<ListedMonitor> monitors;
    for (const QString& row : text->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(row);
        // The heading "Monitors: 2" does not begin with a number and a colon, so it is skipped
        // here.
        if (!m.hasMatch())
            continue;
        ListedMonitor& monitor = monitors.emplace_back();
        monitor.name = m.captured(3);
        // Pixels and millimetres alternate in the captures: 1920/508x1080/286+1920+0 gives
        // QRect(1920, 0, 1920, 1080) here and QSize(508, 286) below.
        monitor.geometry =
            QRect(m.captured(8).toInt(), m.captured(9).toInt(), m.captured(4).toInt(), m.captured(6).toInt());
        monitor.millimetres = QSize(m.captured(5).toInt(), m.captured(7).toInt());
        monitor.outputs = m.captured(10).trimmed();
        monitor.automatic = !m.captured(1).isEmpty();
        monitor.primary = !m.captured(2).isEmpty();
    }
    return monitors;
}

std::optional<QSize> XrandrProbe::screenSize()
{
    const std::optional<QString> text = xrandrOutput({QStringLiteral("--current")});
    if (!text)
        return std::nullopt;
    static const QRegularExpression current(QStringLiteral(R"(current (\d+) x (\d+))"));
    const QRegularExpressionMatch m = current.match(*text);
    if (!m.hasMatch())
        return std::nullopt;
    // "current 1920 x 1080" becomes QSize(1920, 1080).
    return QSize(m.captured(1).toInt(), m.captured(2).toInt());
}

bool XrandrProbe::run(const QStringList& arguments)
{
    return xrandrOutput(arguments).has_value();
}

std::optional<ListedMonitor> XrandrProbe::monitor(const QString& name)
{
    const auto listed = monitors();
    if (!listed)
        return std::nullopt;
    const auto it =
        std::find_if(listed->begin(), listed->end(), [&](const ListedMonitor& m) { return m.name == name; });
    // The optional holds a copy, since the list dies with this call.
    return it == listed->end() ? std::nullopt : std::optional(*it);
}

std::optional<ListedMonitor> XrandrProbe::monitorListing(const QString& output)
{
    const auto listed = monitors();
    if (!listed)
        return std::nullopt;
    const auto it = std::find_if(listed->begin(), listed->end(), [&](const ListedMonitor& m) {
        // Whole words are compared, so asking for "DP-1" does not find a monitor that lists
        // "DP-10".
        return m.outputs.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(output);
    });
    return it == listed->end() ? std::nullopt : std::optional(*it);
}

} // namespace lumbra::test
