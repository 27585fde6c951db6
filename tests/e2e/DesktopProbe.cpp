/*
 * Drives and inspects X11 windows by running command-line tools and reading their text output.
 * Nearly every query goes through run(), which turns a failure into an empty string, so callers
 * see empty results, false or -1 rather than an error. No state is kept between calls: a window is
 * named by the id string that xdotool printed, and that string is handed back to xdotool, xwininfo
 * or xprop.
 */
#include "DesktopProbe.h"

#include "Poll.h"

#include <QProcess>
#include <QRegularExpression>

namespace lumbra::test {

namespace {

// Blocks for up to five seconds. A tool that cannot start, times out, crashes or exits non-zero
// gives an empty string, the same as one that succeeds and prints nothing.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Reads the whole number after the first "label:" in the text, so "Width: 800" gives 800; the
// optional minus keeps positions left of or above the origin. A label that is not found gives -1.
int field(const QString& text, const QString& label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

QString DesktopProbe::xdotool(const QStringList& arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

QStringList DesktopProbe::visibleWindows(const QString& title)
{
    const QString found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title});
    // Splitting an empty string would still yield one empty entry, which would then be taken for a
    // window id.
    if (found.isEmpty())
        return {};
    // mutter 48 draws X11 windows' frames in windows of a client of its own, which carry the
    // framed window's title; they are not the program's.
    QStringList windows;
    for (const QString& window : found.split(QLatin1Char('\n'))) {
        // The quotes make this match a whole class name. A window whose property cannot be read
        // gives an empty string and stays in the list.
        if (!property(window, QStringLiteral("WM_CLASS")).contains(QLatin1String("\"mutter-x11-frames\"")))
            windows.push_back(window);
    }
    return windows;
}

QString DesktopProbe::visibleWindow(const QString& title)
{
    const QStringList windows = visibleWindows(title);
    return windows.isEmpty() ? QString() : windows.front();
}

QString DesktopProbe::waitForWindow(const QString& title, std::chrono::milliseconds timeout)
{
    QString window;
    // Each try overwrites the captured window, so after a timeout it holds the last, empty answer.
    pollUntil(
        [&] {
            window = visibleWindow(title);
            return !window.isEmpty();
        },
        timeout);
    return window;
}

QString DesktopProbe::activeWindow()
{
    return xdotool({QStringLiteral("getactivewindow")});
}

bool DesktopProbe::isViewable(const QString& window)
{
    const QString state = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    return state.contains(QLatin1String("Map State: IsViewable"));
}

QString DesktopProbe::property(const QString& window, const QString& name)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name});
}

QPoint DesktopProbe::positionOf(const QString& window)
{
    const QStringList lines =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
            .split(QLatin1Char('\n'));
    // Stays at -1,-1 when xdotool fails, as no line then starts with X= or Y=.
    QPoint position(-1, -1);
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("X=")))
            position.setX(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            position.setY(line.mid(2).toInt());
    }
    return position;
}

QRect DesktopProbe::clientArea(const QString& window)
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    return QRect(field(info, QStringLiteral("Absolute upper-left X")),
                 field(info, QStringLiteral("Absolute upper-left Y")), field(info, QStringLiteral("Width")),
                 field(info, QStringLiteral("Height")));
}

void DesktopProbe::clickAt(QPoint point)
{
    // One xdotool call does both steps in order, so the click lands after the move.
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

void DesktopProbe::key(const QString& keys)
{
    xdotool({QStringLiteral("key"), keys});
}

// Does not use run(), whose empty string could not tell a silent success from a failure; here the
// exit code decides, with ten seconds allowed.
bool DesktopProbe::saveShot(const QString& window, const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("import"), {QStringLiteral("-window"), window, path});
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

} // namespace lumbra::test
