/*
 * Starts a child and reads its output line by line on demand. waitFor() and latestCount() consume
 * the same stream, so a line read by one is gone for the other; "count" lines passed over while
 * waiting still update the shared m_lastCount.
 */
#include "ChildProcess.h"

#include <QRegularExpression>

namespace lumbra::bench {

ChildProcess::ChildProcess(const QString& program, const QStringList& args)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, args);
    m_process.waitForStarted(5000);
}

ChildProcess::~ChildProcess()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    // Collects the child after a kill; when it has already ended this returns at once.
    m_process.waitForFinished(2000);
}

QStringList ChildProcess::waitFor(const QString& key, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        while (m_process.canReadLine()) {
            const QStringList words =
                QString::fromUtf8(m_process.readLine()).simplified().split(QLatin1Char(' '));
            if (words.value(0) == key)
                return words.mid(1);
            m_lastCount = words.value(0) == QLatin1String("count") ? words.value(1).toInt() : m_lastCount;
        }
        // Short waits, so the deadline is checked again even when the child stays silent.
        m_process.waitForReadyRead(50);
    }
    return {};
}

int ChildProcess::latestCount()
{
    while (m_process.canReadLine() || m_process.waitForReadyRead(0)) {
        // An incomplete line stays buffered for the next call instead of being parsed in halves.
        if (!m_process.canReadLine())
            break;
        readCount(QString::fromUtf8(m_process.readLine()));
    }
    return m_lastCount;
}

void ChildProcess::readCount(const QString& line)
{
    static const QRegularExpression count(QStringLiteral(R"(^count (\d+)|rendered: (\d+))"));
    const QRegularExpressionMatch m = count.match(line);
    if (m.hasMatch())
        m_lastCount = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt();
}

} // namespace lumbra::bench
