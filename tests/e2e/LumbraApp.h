#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

class QProcess;

namespace lumbra::test {

/// The real lumbra binary, run on the test session's display with its own settings and runtime folders
/// under a work folder, its output kept in a log file there.
class LumbraApp final {
public:
    /// Settings in \a workDir/config (XDG_CONFIG_HOME), the runtime folder in \a workDir/runtime.
    explicit LumbraApp(QString workDir);
    ~LumbraApp();
    LumbraApp(const LumbraApp&) = delete;
    LumbraApp& operator=(const LumbraApp&) = delete;

    /// $LUMBRA_BINARY_DIR/bin/lumbra, or the program of this build tree when the variable is unset.
    static QString binaryPath();
    /// The settings file the program reads when run in \a workDir.
    static QString settingsPath(const QString& workDir);

    /// Gives the program \a value for the environment variable \a name, over what start() sets.
    void setVariable(const QString& name, const QString& value);
    /// Leaves the environment variable \a name out, over what start() sets.
    void removeVariable(const QString& name);
    /// Runs the program as user \a uid (and its group), which then owns the work folder: a
    /// compositor's XWayland that admits only its own user. Needs root.
    void runAs(unsigned uid) { m_uid = uid; }
    /// Starts the program with \a arguments; an empty text on success, otherwise why not. One run
    /// per object.
    QString start(const QStringList& arguments = {});
    bool isRunning() const;
    /// The process's id while it runs.
    qint64 processId() const;
    /// Waits until a window of this process is mapped and viewable.
    bool waitForMainWindow(std::chrono::milliseconds timeout) const;
    /// Sends \a signal (SIGTERM, SIGINT, SIGKILL, ...).
    void sendSignal(int signal) const;
    /// Waits for the process to end; false when it is still running after \a timeout.
    bool waitForExit(std::chrono::milliseconds timeout);
    /// Asks the program to end (SIGTERM, so that it ends its displays) and waits up to \a timeout;
    /// with \a showLog (a test that failed) what it wrote goes to stderr for the reader.
    void quit(std::chrono::milliseconds timeout, bool showLog);
    /// After the process ended: true when it returned from main() with status 0.
    bool exitedCleanly() const;
    /// After the process ended by itself: the status it returned; -1 while it runs or after a crash.
    int exitCode() const;
    /// After the process ended: true when a signal ended it (a crash, or a kill).
    bool crashed() const;
    /// How the process ended, for failure messages.
    QString exitDescription() const;
    /// What the program wrote on stdout and stderr so far.
    QString log() const;

private:
    QString m_workDir;
    std::unique_ptr<QProcess> m_process;
    std::vector<std::pair<QString, QString>> m_variables;
    QStringList m_removed;
    std::optional<unsigned> m_uid;
};

} // namespace lumbra::test
