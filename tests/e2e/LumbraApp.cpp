#include "LumbraApp.h"

#include <csignal>
#include <iostream>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/types.h>

#include "Poll.h"

namespace lumbra::test {

namespace {

QString logPath(const QString& workDir)
{
    return workDir + QStringLiteral("/lumbra.log");
}

} // namespace

LumbraApp::LumbraApp(QString workDir) : m_workDir(std::move(workDir)), m_process(std::make_unique<QProcess>())
{}

LumbraApp::~LumbraApp()
{
    // A test that failed half-way must not leave the program running into the next one.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString LumbraApp::binaryPath()
{
    QString dir = qEnvironmentVariable("LUMBRA_BINARY_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(LUMBRA_DEFAULT_BINARY_DIR);
    return dir + QStringLiteral("/bin/lumbra");
}

QString LumbraApp::settingsPath(const QString& workDir)
{
    return workDir + QStringLiteral("/config/Lumbra/settings.json");
}

void LumbraApp::setVariable(const QString& name, const QString& value)
{
    m_variables.emplace_back(name, value);
}

void LumbraApp::removeVariable(const QString& name)
{
    m_removed.append(name);
}

QString LumbraApp::start(const QStringList& arguments)
{
    if (!QFile::exists(binaryPath()))
        return QStringLiteral("no program at %1").arg(binaryPath());
    const QString runtimeDir = m_workDir + QStringLiteral("/runtime");
    if (!QDir().mkpath(runtimeDir) ||
        !QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QStringLiteral("cannot make %1").arg(runtimeDir);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // An X11 session whatever desktop runs the tests, so that the program never reaches for the
    // desktop's own compositor or its keyboard shortcuts.
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_workDir + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), m_workDir + QStringLiteral("/state"));
    // Its own runtime folder, so the single-instance hand-over never reaches a program outside the test.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    // Only matters for the sanitizer build, whose leak report at exit would turn a clean quit into status 1
    // over a library's leak; a caller's own LSAN_OPTIONS wins.
    if (!env.contains(QStringLiteral("LSAN_OPTIONS")))
        env.insert(QStringLiteral("LSAN_OPTIONS"),
                   QStringLiteral("suppressions=" LUMBRA_E2E_LSAN_SUPPRESSIONS ":print_suppressions=0"));
    for (const auto& [name, value] : m_variables)
        env.insert(name, value);
    for (const QString& name : m_removed)
        env.remove(name);
    m_process->setProcessEnvironment(env);
    // Into a file, not a pipe: nothing reads the pipe while a test polls, and a full one would stall the
    // program.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(logPath(m_workDir), QIODevice::Append);
    m_process->setStandardInputFile(QProcess::nullDevice());
    if (m_uid) {
        const QString user = QString::number(*m_uid);
        QProcess chown;
        chown.start(QStringLiteral("chown"), {QStringLiteral("-R"), user + u':' + user, m_workDir});
        if (!chown.waitForFinished(10000) || chown.exitCode() != 0)
            return QStringLiteral("cannot give %1 to user %2").arg(m_workDir, user);
        // setpriv replaces itself with the program, which keeps its process ID.
        m_process->start(QStringLiteral("setpriv"),
                         QStringList{QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user,
                                     QStringLiteral("--clear-groups"), QStringLiteral("--"), binaryPath()} +
                             arguments);
    } else {
        m_process->start(binaryPath(), arguments);
    }
    if (!m_process->waitForStarted(10000))
        return QStringLiteral("cannot start %1: %2").arg(binaryPath(), m_process->errorString());
    return {};
}

bool LumbraApp::isRunning() const
{
    return m_process->state() == QProcess::Running;
}

qint64 LumbraApp::processId() const
{
    return m_process ? m_process->processId() : 0;
}

bool LumbraApp::waitForMainWindow(std::chrono::milliseconds timeout) const
{
    // --pid matches _NET_WM_PID, which Qt sets on every top-level window.
    const QStringList arguments{QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(m_process->processId())};
    return pollUntil(
               [&] {
                   if (!isRunning())
                       return true;
                   QProcess search;
                   search.start(QStringLiteral("xdotool"), arguments);
                   return search.waitForFinished(5000) && search.exitStatus() == QProcess::NormalExit &&
                          search.exitCode() == 0;
               },
               timeout) &&
           isRunning();
}

void LumbraApp::sendSignal(int signal) const
{
    if (isRunning())
        ::kill(static_cast<pid_t>(m_process->processId()), signal);
}

bool LumbraApp::waitForExit(std::chrono::milliseconds timeout)
{
    return m_process->state() == QProcess::NotRunning ||
           m_process->waitForFinished(static_cast<int>(timeout.count()));
}

void LumbraApp::quit(std::chrono::milliseconds timeout, bool showLog)
{
    sendSignal(SIGTERM);
    waitForExit(timeout);
    if (showLog)
        std::cerr << "--- lumbra output ---\n" << log().toStdString() << "--- end ---\n";
}

bool LumbraApp::exitedCleanly() const
{
    return m_process->state() == QProcess::NotRunning && m_process->exitStatus() == QProcess::NormalExit &&
           m_process->exitCode() == 0;
}

int LumbraApp::exitCode() const
{
    if (m_process->state() != QProcess::NotRunning || m_process->exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process->exitCode();
}

bool LumbraApp::crashed() const
{
    return m_process->state() == QProcess::NotRunning && m_process->exitStatus() == QProcess::CrashExit;
}

QString LumbraApp::exitDescription() const
{
    if (m_process->state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    if (m_process->exitStatus() == QProcess::CrashExit)
        return QStringLiteral("killed by a signal (%1)").arg(m_process->errorString());
    return QStringLiteral("exit status %1").arg(m_process->exitCode());
}

QString LumbraApp::log() const
{
    QFile file(logPath(m_workDir));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

} // namespace lumbra::test
