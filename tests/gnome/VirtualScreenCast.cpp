/*
 * Drives mutter's screen-cast D-Bus interface to give a test its own virtual monitor. start notes
 * the connectors already present, creates a session, adds a virtual stream, subscribes to its
 * signal and only then starts it, waiting in a nested event loop for the node ID. monitor later
 * picks out the cast's monitor as the one whose connector was not noted, which is why the
 * destructor waits for it to vanish before the next cast begins.
 */
#include "VirtualScreenCast.h"

#include "EventLoop.h"

#include <atomic>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QTimer>
#include <QVariantMap>

namespace lumbra::test {

namespace {

// Doubles as the interface name for CreateSession, which is called on the service's root object.
const QString service = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Session");
const QString streamInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Stream");
// Limits each call separately; the wait given to start counts only from the reply to Start.
constexpr int callTimeoutMs = 5000;
constexpr auto monitorGoneWait = std::chrono::seconds(3);

// Each cast has a connection of its own, which needs a name of its own.
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("lumbra-virtual-screen-cast-%1").arg(++counter);
}

QString sessionBusAddress()
{
    return QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
}

} // namespace

// The name is declared before the connection in the class, so it is ready when m_bus is
// initialised from it.
VirtualScreenCast::VirtualScreenCast()
    : m_connectionName(nextConnectionName()),
      m_bus(QDBusConnection::connectToBus(sessionBusAddress(), m_connectionName))
{}

VirtualScreenCast::~VirtualScreenCast()
{
    // The next cast's monitor can only be told apart once this one has gone.
    if (m_started && stop())
        pollUntil([this] { return !monitor(); }, monitorGoneWait);
    // Comes last because stop and monitor both use the connection. m_bus still refers to it, so it
    // closes when that member is destroyed.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

Result<QDBusMessage> VirtualScreenCast::call(const QString& path, const QString& interface,
                                             const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, callTimeoutMs);
    // Error replies, a timeout among them, become a failure that names the method.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return Result<QDBusMessage>::failed(
            QStringLiteral("%1 failed: %2").arg(method, reply.errorMessage()));
    return Result<QDBusMessage>::done(reply);
}

Result<QString> VirtualScreenCast::callForObject(const QString& path, const QString& interface,
                                                 const QString& method, const QVariantList& arguments)
{
    const Result<QDBusMessage> reply = call(path, interface, method, arguments);
    if (!reply)
        return Result<QString>::failed(reply.reason());
    if (reply.value().arguments().isEmpty())
        return Result<QString>::failed(QStringLiteral("%1 gave no object").arg(method));
    return Result<QString>::done(reply.value().arguments().constFirst().value<QDBusObjectPath>().path());
}

Result<Done> VirtualScreenCast::start(std::chrono::milliseconds wait)
{
    if (!m_bus.isConnected())
        return Result<Done>::failed(QStringLiteral("no session bus: %1").arg(m_bus.lastError().message()));
    const Result<std::vector<CompositorMonitor>> before = CompositorMonitors::read(m_bus);
    if (!before)
        return Result<Done>::failed(QStringLiteral("no monitors from mutter: %1").arg(before.reason()));
    // With connector A noted here and A and B present later, monitor returns B.
    for (const CompositorMonitor& monitor : before.value())
        m_connectorsBefore.insert(monitor.connector);

    const Result<QString> session = callForObject(QStringLiteral("/org/gnome/Mutter/ScreenCast"), service,
                                                  QStringLiteral("CreateSession"), {QVariantMap{}});
    if (!session)
        return Result<Done>::failed(session.reason());
    m_sessionPath = session.value();
    // Unsigned on purpose: 1u travels as D-Bus type u, a plain 1 would go as i.
    const QVariantMap options{{QStringLiteral("cursor-mode"), QVariant::fromValue(1u)}};
    const Result<QString> streamPath =
        callForObject(m_sessionPath, sessionInterface, QStringLiteral("RecordVirtual"), {options});
    if (!streamPath)
        return Result<Done>::failed(streamPath.reason());
    // Listened for before Start, which makes mutter send it.
    if (!m_bus.connect(service, streamPath.value(), streamInterface, QStringLiteral("PipeWireStreamAdded"),
                       this, SLOT(streamAdded(uint))))
        return Result<Done>::failed(
            QStringLiteral("cannot listen to the stream: %1").arg(m_bus.lastError().message()));
    if (const Result<QDBusMessage> started =
            call(m_sessionPath, sessionInterface, QStringLiteral("Start"), {});
        !started)
        return Result<Done>::failed(started.reason());
    // Set before the node is awaited, so that the destructor also stops a session whose node never
    // came.
    m_started = true;
    m_running = true;

    QEventLoop loop;
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    QObject::connect(this, &VirtualScreenCast::nodeAdded, &loop, &QEventLoop::quit);
    // The blocking calls above run no event loop, so the signal reaches streamAdded inside exec.
    // The check avoids waiting for a quit that has already been and gone.
    if (!m_streamNode)
        loop.exec();
    if (!m_streamNode)
        return Result<Done>::failed(QStringLiteral("no PipeWire node within %1 ms").arg(wait.count()));
    m_nodeID = *m_streamNode;
    return Result<Done>::done({});
}

// Stores the ID before emitting, because nodeAdded ends the loop in start, which then reads
// m_streamNode.
void VirtualScreenCast::streamAdded(uint nodeID)
{
    m_streamNode = nodeID;
    emit nodeAdded();
}

Result<Done> VirtualScreenCast::stop()
{
    if (!m_running)
        return Result<Done>::done({});
    // Cleared before the call, so Stop is sent at most once per start: a later stop reports
    // success even if this one fails.
    m_running = false;
    const Result<QDBusMessage> stopped = call(m_sessionPath, sessionInterface, QStringLiteral("Stop"), {});
    return stopped ? Result<Done>::done({}) : Result<Done>::failed(stopped.reason());
}

// Asks mutter anew each time. A failed read also gives nothing, so a poll for the monitor's
// absence ends then too.
std::optional<CompositorMonitor> VirtualScreenCast::monitor() const
{
    const Result<std::vector<CompositorMonitor>> monitors = CompositorMonitors::read(m_bus);
    if (!monitors)
        return std::nullopt;
    for (const CompositorMonitor& monitor : monitors.value()) {
        if (!m_connectorsBefore.contains(monitor.connector))
            return monitor;
    }
    return std::nullopt;
}

} // namespace lumbra::test
