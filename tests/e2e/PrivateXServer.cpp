#include "PrivateXServer.h"

#include <QDebug>
#include <QProcess>

namespace lumbra::test {

namespace {

QString script()
{
    return QStringLiteral(LUMBRA_SOURCE_DIR "/scripts/x11-session");
}

} // namespace

PrivateXServer::PrivateXServer()
{
    // A start that fails (another server taking the same number at the same moment on a busy
    // machine) is tried again; what the helper said is kept for the log.
    for (int attempt = 0; attempt < 3 && m_display.isEmpty(); ++attempt) {
        QProcess start;
        start.start(script(), {QStringLiteral("start"), QStringLiteral("--dir"),
                               m_dir.path() + QStringLiteral("/x"), QStringLiteral("--no-wm")});
        if (start.waitForFinished(30000) && start.exitStatus() == QProcess::NormalExit &&
            start.exitCode() == 0) {
            m_display = QString::fromLatin1(start.readAllStandardOutput().trimmed());
        } else {
            qWarning().noquote() << "the private Xvfb did not start:" << start.readAllStandardError();
            stop();
        }
    }
}

PrivateXServer::~PrivateXServer()
{
    stop();
}

void PrivateXServer::stop() const
{
    QProcess::execute(script(),
                      {QStringLiteral("stop"), QStringLiteral("--dir"), m_dir.path() + QStringLiteral("/x")});
}

} // namespace lumbra::test
