#include "PrivateXServer.h"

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
    QProcess start;
    start.start(script(), {QStringLiteral("start"), QStringLiteral("--dir"),
                           m_dir.path() + QStringLiteral("/x"), QStringLiteral("--no-wm")});
    if (start.waitForFinished(30000) && start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0)
        m_display = QString::fromLatin1(start.readAllStandardOutput().trimmed());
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
