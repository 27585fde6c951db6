#include "XorgSession.h"

#include <QFile>

namespace lumbra::test {

QString useXorgSession()
{
    const QByteArray dir = qgetenv("LUMBRA_XORG_SESSION_DIR");
    if (dir.isEmpty())
        return QStringLiteral("LUMBRA_XORG_SESSION_DIR is not set");
    QFile file(QString::fromLocal8Bit(dir) + QStringLiteral("/display"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no display file in %1").arg(QString::fromLocal8Bit(dir));
    const QByteArray display = file.readAll().trimmed();
    if (display.isEmpty())
        return QStringLiteral("empty display file");
    qputenv("DISPLAY", display);
    return {};
}

bool xorgSessionRequired()
{
    return qgetenv("LUMBRA_REQUIRE_XORG") == "1" || !qgetenv("CI").isEmpty();
}

} // namespace lumbra::test
