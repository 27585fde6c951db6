#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUuid>

namespace lumbra::test {

/// A bus daemon of its own for one test, so the test plays the services the code talks to.
class PrivateBus {
public:
    /// A session bus, or one configured by the file \a config (a bus daemon's configuration).
    explicit PrivateBus(const QString& config = QString())
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        m_daemon.start(daemon, {config.isEmpty() ? QStringLiteral("--session")
                                                 : QStringLiteral("--config-file=") + config,
                                QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                QStringLiteral("--print-address")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }

    /// A new connection of its own.
    QDBusConnection connect()
    {
        m_names << QUuid::createUuid().toString();
        return QDBusConnection::connectToBus(m_address, m_names.last());
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

} // namespace lumbra::test
