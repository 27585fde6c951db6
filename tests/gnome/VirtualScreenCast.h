#pragma once

#include "CompositorMonitors.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace lumbra::test {

/// A mutter screen-cast session of the test session with one virtual-monitor stream
/// (RecordVirtual, cursor drawn in), over a D-Bus connection of its own: mutter ends a session
/// when the connection that made it closes, so the cast lasts exactly as long as this object.
/// The monitor itself appears once a consumer of the stream's node has agreed a format.
class VirtualScreenCast final : public QObject {
    Q_OBJECT

public:
    VirtualScreenCast();
    /// Stops the session and waits, briefly, until its monitor is gone.
    ~VirtualScreenCast() override;

    /// Makes and starts the session and waits up to \a wait for the stream's PipeWire node, or
    /// says why not.
    Result<Done> start(std::chrono::milliseconds wait = std::chrono::seconds(5));
    /// Valid after a successful start.
    std::uint32_t nodeID() const { return m_nodeID; }

    /// Stops the session, as its owner would, or says why not.
    Result<Done> stop();

    /// The monitor this cast made: one that was not there before start. Nothing before a
    /// consumer agreed a format, after the cast stopped, or when mutter does not answer.
    std::optional<CompositorMonitor> monitor() const;

signals:
    void nodeAdded();

private slots:
    void streamAdded(uint nodeID);

private:
    /// Calls \a method; its reply, or why there is none.
    Result<QDBusMessage> call(const QString& path, const QString& interface, const QString& method,
                              const QVariantList& arguments);
    /// Calls \a method; the object path it answers with, or why there is none.
    Result<QString> callForObject(const QString& path, const QString& interface, const QString& method,
                                  const QVariantList& arguments);

    const QString m_connectionName;
    QDBusConnection m_bus;
    QString m_sessionPath;
    std::set<QString> m_connectorsBefore;
    std::optional<std::uint32_t> m_streamNode;
    std::uint32_t m_nodeID = 0;
    bool m_started = false;
    bool m_running = false;
};

} // namespace lumbra::test
