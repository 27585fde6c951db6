/*
 * Reads a session's display name from a file in the directory an environment variable names, and
 * exports it as DISPLAY for this process. Each failure returns its reason as text and leaves
 * DISPLAY as it was.
 */
#include "X11Session.h"

#include <QFile>

#include <cstdlib>

namespace lumbra::test {

QString useX11Session()
{
    return useDisplayOfSession("LUMBRA_X11_SESSION_DIR");
}

QString useDisplayOfSession(const char* dirVariable)
{
    const QByteArray dir = qgetenv(dirVariable);
    if (dir.isEmpty())
        return QStringLiteral("%1 is not set").arg(QLatin1String(dirVariable));
    QFile file(QString::fromLocal8Bit(dir) + QStringLiteral("/display"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no display file in %1").arg(QString::fromLocal8Bit(dir));
    const QByteArray display = file.readAll().trimmed();
    if (display.isEmpty())
        return QStringLiteral("empty display file");
    qputenv("DISPLAY", display);
    return {};
}

bool x11SessionRequired()
{
    return sessionRequired("LUMBRA_REQUIRE_X11");
}

bool sessionRequired(const char* requireVariable)
{
    // CI counts with any non-empty value, even "0", while the other variable must be exactly "1".
    return qgetenv(requireVariable) == "1" || !qgetenv("CI").isEmpty();
}

} // namespace lumbra::test
