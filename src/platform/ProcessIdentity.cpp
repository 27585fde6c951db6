#include "platform/ProcessIdentity.h"

#include <QFile>
#include <QSysInfo>

#include <unistd.h>

namespace lumbra {

ProcessIdentity ProcessIdentity::current()
{
    ProcessIdentity self;
    self.pid = ::getpid();
    self.startTime = startTimeOf(self.pid).value_or(0);
    self.host = hostName();
    return self;
}

std::optional<std::uint64_t> ProcessIdentity::startTimeOf(std::int64_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // The command name (field 2) is in parentheses and may itself hold spaces and ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3 (the state), so field 22 is fields[19].
    constexpr int startTimeIndex = 22 - 3;
    if (fields.size() <= startTimeIndex)
        return std::nullopt;
    // A killed process stays a zombie until its parent reaps it, but it runs no more.
    if (fields[0] == "Z" || fields[0] == "X")
        return std::nullopt;
    bool ok = false;
    const std::uint64_t startTime = fields[startTimeIndex].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return startTime;
}

QString ProcessIdentity::hostName()
{
    return QSysInfo::machineHostName();
}

bool ProcessIdentity::isRunning() const
{
    if (host != hostName())
        return true;
    const std::optional<std::uint64_t> now = startTimeOf(pid);
    return now && *now == startTime;
}

} // namespace lumbra
