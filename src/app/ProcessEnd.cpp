#include "app/ProcessEnd.h"

#include <cerrno>
#include <csignal>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace lumbra {

namespace {

constexpr std::chrono::milliseconds pollPause{20};

} // namespace

bool ProcessEnd::hasEnded(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    // A parent that has not waited for it keeps it as a zombie, which kill() still finds.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": the name may hold anything, so the state follows the last ')'.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

bool ProcessEnd::waitFor(qint64 pid, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    while (!hasEnded(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(pollPause.count()));
    }
    return true;
}

} // namespace lumbra
