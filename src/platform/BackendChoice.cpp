#include "platform/BackendChoice.h"

#ifdef LUMBRA_WITH_SWAY
#include "platform/sway/SwaySocket.h"
#endif

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <unistd.h>

namespace lumbra {

namespace {

const QString screenCastService = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.ScreenCast.Session");
// Long enough for a busy compositor, short enough not to hold up a start on a stuck bus.
constexpr int probeTimeoutMs = 3000;

// True when \a introspection lists RecordVirtual on the screen-cast session interface.
bool listsRecordVirtual(const QString& introspection)
{
    QXmlStreamReader xml(introspection);
    int depthInSession = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depthInSession > 0) {
                ++depthInSession;
                if (xml.name() == u"method" &&
                    xml.attributes().value(QStringLiteral("name")) == u"RecordVirtual")
                    return true;
            } else if (xml.name() == u"interface" &&
                       xml.attributes().value(QStringLiteral("name")) == sessionInterface) {
                depthInSession = 1;
            }
        } else if (token == QXmlStreamReader::EndElement && depthInSession > 0) {
            --depthInSession;
        }
    }
    return false;
}

// Whether the compositor's screen cast can make virtual monitors. Only its sessions tell, so one
// is made, looked at and stopped, on a connection of its own: a session lives as long as the
// connection that made it, so none outlives the probe even if Stop goes unanswered.
bool offersVirtualScreenCast()
{
    const QString connectionName = QStringLiteral("lumbra-screen-cast-probe");
    bool offered = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        // Asked first, so that a desktop without the service costs one quick answer.
        if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(screenCastService)) {
            QDBusMessage create = QDBusMessage::createMethodCall(
                screenCastService, QStringLiteral("/org/gnome/Mutter/ScreenCast"), screenCastService,
                QStringLiteral("CreateSession"));
            create << QVariantMap();
            const QDBusMessage created = bus.call(create, QDBus::Block, probeTimeoutMs);
            const QString session =
                created.type() == QDBusMessage::ReplyMessage && !created.arguments().isEmpty()
                    ? created.arguments().constFirst().value<QDBusObjectPath>().path()
                    : QString();
            if (!session.isEmpty()) {
                const QDBusMessage introspected = bus.call(
                    QDBusMessage::createMethodCall(screenCastService, session,
                                                   QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                   QStringLiteral("Introspect")),
                    QDBus::Block, probeTimeoutMs);
                offered = introspected.type() == QDBusMessage::ReplyMessage &&
                          !introspected.arguments().isEmpty() &&
                          listsRecordVirtual(introspected.arguments().constFirst().toString());
                bus.call(QDBusMessage::createMethodCall(screenCastService, session, sessionInterface,
                                                        QStringLiteral("Stop")),
                         QDBus::Block, probeTimeoutMs);
            }
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    return offered;
}

// A session started without SWAYSOCK (from another terminal, a login manager's script) still has
// this user's sway socket in its runtime folder, as sway names it: sway-ipc.<uid>.<pid>.sock.
QString swaySocketInRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QDir folder(runtime);
    const QStringList sockets =
        folder.entryList({QStringLiteral("sway-ipc.%1.*.sock").arg(::getuid())}, QDir::System, QDir::Time);
    return sockets.isEmpty() ? QString() : folder.filePath(sockets.constFirst());
}

} // namespace

BackendChoice::SessionFacts BackendChoice::gatherFacts()
{
    SessionFacts facts;
    facts.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    facts.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    facts.x11Display = qEnvironmentVariable("DISPLAY");
    facts.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    facts.swaySocket = qEnvironmentVariable("SWAYSOCK");
    if (facts.swaySocket.isEmpty() &&
        facts.currentDesktop.split(u':').contains(QStringLiteral("sway"), Qt::CaseInsensitive))
        facts.swaySocket = swaySocketInRuntimeFolder();
    if (isWayland(facts)) {
#ifdef LUMBRA_WITH_SWAY
        askSway(facts, [](const QString& socket) -> std::unique_ptr<SwayIpc> {
            Result<std::unique_ptr<SwaySocket>> connected = SwaySocket::connect(socket);
            if (!connected)
                return nullptr;
            return std::move(connected.value());
        });
#endif
        // Sway's session bus has no mutter to ask.
        if (!facts.sway)
            facts.virtualScreenCast = offersVirtualScreenCast();
    }
    return facts;
}

void BackendChoice::askSway(SessionFacts& facts, const SwayConnector& connect)
{
    if (!isWayland(facts) || facts.swaySocket.trimmed().isEmpty())
        return;
    if (const std::unique_ptr<SwayIpc> ipc = connect(facts.swaySocket.trimmed()))
        facts.sway = SwayVersion::ask(*ipc);
}

bool BackendChoice::isWayland(const SessionFacts& facts)
{
    // A session started by hand may not say its type; its Wayland socket does. One that says X11
    // is X11 even with a nested compositor's socket about.
    const QString type = facts.sessionType.trimmed().toLower();
    if (type == u"wayland")
        return true;
    return type != u"x11" && !facts.waylandDisplay.trimmed().isEmpty();
}

Backend BackendChoice::decide(const SessionFacts& facts, std::optional<Backend> forced)
{
    if (forced)
        return *forced;
    if (isWayland(facts)) {
        if (facts.virtualScreenCast)
            return Backend::Gnome;
        if (facts.sway && facts.sway->canUnplug())
            return Backend::Sway;
        return Backend::Unsupported;
    }
    if (!facts.x11Display.trimmed().isEmpty())
        return Backend::X11;
    return Backend::None;
}

QString BackendChoice::desktopName(const SessionFacts& facts)
{
    return facts.currentDesktop.section(u':', 0, 0).trimmed();
}

} // namespace lumbra
