#pragma once

#include <functional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace lumbra {

/// Where a D-Bus signal comes from. An empty service or path matches any.
struct DBusSignalSource {
    QString service;
    QString path;
    QString interface;
    QString name;
};

/// Passes every matching signal of one connection to a handler, on the thread that made the
/// watch, until the watch is destroyed. A disconnected bus never delivers anything.
class DBusSignalWatch final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const QDBusMessage&)>;

    DBusSignalWatch(QDBusConnection connection, DBusSignalSource source, Handler handler);
    ~DBusSignalWatch() override;

    bool isConnected() const { return m_connected; }

private slots:
    void deliver(const QDBusMessage& message);

private:
    QDBusConnection m_connection;
    DBusSignalSource m_source;
    Handler m_handler;
    bool m_connected = false;
};

} // namespace lumbra
