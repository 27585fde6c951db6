/*
 * Drives mutter's screen-cast interface over D-Bus to get a virtual monitor for a test. start()
 * notes the existing connectors, creates a session, records a virtual stream in it, and then runs
 * an event loop until streamAdded() has stored the node. monitor() later finds the new monitor by
 * comparing with the noted connectors. Failures travel as text, with an empty string for success.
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

const QString service = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Session");
const QString streamInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Stream");
constexpr int callTimeoutMs = 5000;
constexpr auto monitorGoneWait = std::chrono::seconds(3);

// Each cast has a connection of its own, which needs a name of its own.
QString nextConnectionName()
{
    // The atomic increment gives each caller a different number, from 1 on. Given a name already
    // in use, connectToBus would return that existing connection.
    static std::atomic<int> counter{0};
    return QStringLiteral("lumbra-virtual-screen-cast-%1").arg(++counter);
}

QString sessionBusAddress()
{
    // Read anew for each cast, so an address that useGnomeSession() has put into the environment
    // counts.
    return QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
}

} // namespace

VirtualScreenCast::VirtualScreenCast()
    : m_connectionName(nextConnectionName()),
      m_bus(QDBusConnection::connectToBus(sessionBusAddress(), m_connectionName))
{}

// The wait also happens when the test has already called stop(), which then returns empty at once.
// After a start that failed before the session ran, there is nothing to stop or wait for.
VirtualScreenCast::~VirtualScreenCast()
{
    // The next cast's monitor can only be told apart once this one has gone.
    if (m_started && stop().isEmpty())
        pollUntil([this] { return !monitor(); }, monitorGoneWait);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QString VirtualScreenCast::call(const QString& path, const QString& interface, const QString& method,
                                const QVariantList& arguments, QString* objectPath)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // A blocking call does not run the event loop, so streamAdded() cannot be expected to run
    // during it.
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("%1 failed: %2").arg(method, reply.errorMessage());
    if (objectPath != nullptr) {
        if (reply.arguments().isEmpty())
            return QStringLiteral("%1 gave no object").arg(method);
        *objectPath = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    }
    return {};
}

QString VirtualScreenCast::start(std::chrono::milliseconds wait)
{
    if (!m_bus.isConnected())
        return QStringLiteral("no session bus: %1").arg(m_bus.lastError().message());
    QString why;
    // This must come before RecordVirtual, as monitor() takes a connector missing from this list
    // for the cast's own.
    const std::optional<std::vector<CompositorMonitor>> before = CompositorMonitors::read(m_bus, &why);
    if (!before)
        return QStringLiteral("no monitors from mutter: %1").arg(why);
    for (const CompositorMonitor& monitor : *before)
        m_connectorsBefore.insert(monitor.connector);

    if (QString failure = call(QStringLiteral("/org/gnome/Mutter/ScreenCast"), service,
                               QStringLiteral("CreateSession"), {QVariantMap{}}, &m_sessionPath);
        !failure.isEmpty())
        return failure;
    QString streamPath;
    // The suffix matters: 1u travels as an unsigned D-Bus integer, a plain 1 as a signed one.
    const QVariantMap options{{QStringLiteral("cursor-mode"), QVariant::fromValue(1u)}};
    if (QString failure =
            call(m_sessionPath, sessionInterface, QStringLiteral("RecordVirtual"), {options}, &streamPath);
        !failure.isEmpty())
        return failure;
    // Listened for before Start, which makes mutter send it.
    if (!m_bus.connect(service, streamPath, streamInterface, QStringLiteral("PipeWireStreamAdded"), this,
                       SLOT(streamAdded(uint))))
        return QStringLiteral("cannot listen to the stream: %1").arg(m_bus.lastError().message());
    if (QString failure = call(m_sessionPath, sessionInterface, QStringLiteral("Start"), {});
        !failure.isEmpty())
        return failure;
    m_started = true;
    m_running = true;

    // Either the timer or the node ends the loop, so m_streamNode is checked afterwards to tell
    // which. It is checked beforehand too, because a signal that has already come would not wake
    // the loop.
    QEventLoop loop;
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    QObject::connect(this, &VirtualScreenCast::nodeAdded, &loop, &QEventLoop::quit);
    if (!m_streamNode)
        loop.exec();
    if (!m_streamNode)
        return QStringLiteral("no PipeWire node within %1 ms").arg(wait.count());
    m_nodeID = *m_streamNode;
    return {};
}

void VirtualScreenCast::streamAdded(uint nodeID)
{
    // Stored before the signal is emitted, since start() reads it as soon as its loop quits.
    m_streamNode = nodeID;
    emit nodeAdded();
}

QString VirtualScreenCast::stop()
{
    if (!m_running)
        return {};
    // Cleared before the call, so Stop is sent once for a start, whatever the answer, and later
    // calls return empty.
    m_running = false;
    return call(m_sessionPath, sessionInterface, QStringLiteral("Stop"), {});
}

std::optional<CompositorMonitor> VirtualScreenCast::monitor() const
{
    const std::optional<std::vector<CompositorMonitor>> monitors = CompositorMonitors::read(m_bus);
    if (!monitors)
        return std::nullopt;
    // This holds only while nothing else adds a monitor after start() made its list.
    for (const CompositorMonitor& monitor : *monitors) {
        if (!m_connectorsBefore.contains(monitor.connector))
            return monitor;
    }
    return std::nullopt;
}

} // namespace lumbra::test
