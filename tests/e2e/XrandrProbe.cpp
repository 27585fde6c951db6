/*
 * Runs the xrandr tool and parses its text into monitors or a screen size. Both readers go through
 * runXrandr() and pass its failure on as nullopt, so an empty monitor list means that xrandr
 * worked but no row matched.
 */
#include "XrandrProbe.h"

#include <QProcess>
#include <QRegularExpression>

namespace lumbra::test {

namespace {

std::optional<QString> runXrandr(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), arguments);
    // A missing xrandr ends up here too, since waitForFinished() returns false for a process that
    // never started.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

void PrintTo(const ListedMonitor& monitor, std::ostream* os)
{
    const QRect& g = monitor.geometry;
    *os << monitor.name.toStdString() << ' ' << g.width() << 'x' << g.height() << '+' << g.x() << '+'
        << g.y();
}

std::optional<std::vector<ListedMonitor>> XrandrProbe::monitors()
{
    const auto text = runXrandr({QStringLiteral("--listmonitors")});
    if (!text)
        return std::nullopt;
    // " 1: +*Studio 1920/508x1080/286+1920+0  screen": '+' marks automatic monitors, '*' the primary.
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*\d+:\s+\+?\*?(\S+)\s+(\d+)/\d+x(\d+)/\d+([+-]\d+)([+-]\d+))"));
    std::vector<ListedMonitor> result;
    for (const QString& row : text->split(QLatin1Char('\n'))) {
        const auto match = line.match(row);
        // Skips the heading and the empty piece after the last newline.
        if (!match.hasMatch())
            continue;
        // The row gives the size before the position, QRect wants the position first: the sample
        // row becomes QRect(1920, 0, 1920, 1080). toInt() accepts the leading sign.
        result.push_back({match.captured(1), QRect(match.captured(4).toInt(), match.captured(5).toInt(),
                                                   match.captured(2).toInt(), match.captured(3).toInt())});
    }
    return result;
}

std::optional<QSize> XrandrProbe::screenSize()
{
    const auto text = runXrandr({QStringLiteral("--current")});
    if (!text)
        return std::nullopt;
    static const QRegularExpression current(QStringLiteral(R"(current (\d+) x (\d+))"));
    const auto match = current.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

} // namespace lumbra::test
