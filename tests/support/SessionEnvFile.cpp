/*
 * Loads a session's environment from the file "env" in a folder that is itself named by an
 * environment variable, and reports failure as text.
 */
#include "SessionEnvFile.h"

#include <QFile>

namespace lumbra::test {

QString useSessionEnvFile(const char* dirVariable)
{
    const QByteArray dir = qgetenv(dirVariable);
    if (dir.isEmpty())
        return QStringLiteral("%1 is not set").arg(QLatin1String(dirVariable));
    QFile file(QString::fromLocal8Bit(dir) + QStringLiteral("/env"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no env file in %1").arg(QString::fromLocal8Bit(dir));
    // The script writes NAME=VALUE lines whose values need no shell quoting (paths it made itself).
    int assignments = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const qsizetype equals = line.indexOf('=');
        // Skips lines without "=" or with an empty name. Only the first "=" splits, so A=b=c sets
        // A to b=c.
        if (equals <= 0)
            continue;
        qputenv(line.left(equals).constData(), line.mid(equals + 1));
        ++assignments;
    }
    if (assignments == 0)
        return QStringLiteral("empty env file");
    return {};
}

} // namespace lumbra::test
