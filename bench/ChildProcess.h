#pragma once

#include <chrono>

#include <QProcess>
#include <QStringList>

#include <sys/types.h>

namespace lumbra::bench {

/// A child process whose lines are read as they come; it ends when its standard input closes, at
/// the latest as this goes.
class ChildProcess final {
public:
    ChildProcess(const QString& program, const QStringList& args);
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_t(m_process.processId()); }

    /// The words after \a key of the next line starting with it, waiting up to \a timeout.
    QStringList waitFor(const QString& key, std::chrono::milliseconds timeout);
    /// The last "count N" seen so far, or for GStreamer's frame counter the frames it rendered.
    int latestCount();

private:
    void readCount(const QString& line);

    QProcess m_process;
    int m_lastCount = 0;
};

} // namespace lumbra::bench
