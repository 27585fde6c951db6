#include "platform/DBusWakeNotifier.h"

#include "platform/DBusSignalWatch.h"

#include <optional>
#include <vector>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace lumbra {

namespace {

const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString login1Session = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

/// The signal's first argument, when it is a boolean.
std::optional<bool> boolArgument(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.isEmpty() || arguments.front().metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return arguments.front().toBool();
}

bool isFalse(const QDBusMessage& message)
{
    // An empty optional never equals false, so a message without a leading boolean is rejected
    // just like one carrying true; only an explicit false passes.
    return boolArgument(message) == false;
}

/// PropertiesChanged of a logind session with Active set to true.
bool isActivation(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // The first argument names the interface whose properties changed; the same object path can
    // report changes of other interfaces too.
    if (arguments.size() < 2 || arguments.at(0).toString() != login1Session)
        return false;
    const QVariantMap changed = qdbus_cast<QVariantMap>(arguments.at(1));
    // If Active is not among the changes, this is an invalid QVariant, which fails the type check
    // below and counts as no activation.
    QVariant active = changed.value(QStringLiteral("Active"));
    if (active.metaType() == QMetaType::fromType<QDBusVariant>())
        active = active.value<QDBusVariant>().variant();
    return active.metaType().id() == QMetaType::Bool && active.toBool();
}

class DBusWakeObservation final : public WakeObservation {
public:
    void watch(const QDBusConnection& bus, DBusSignalSource source,
               std::function<bool(const QDBusMessage&)> matches, const std::function<void()>& handler)
    {
        auto watch = std::make_unique<DBusSignalWatch>(
            bus, std::move(source), [matches = std::move(matches), handler](const QDBusMessage& message) {
                if (matches(message))
                    handler();
            });
        // A watch that could not connect is dropped here, so an observation may hold none and stay
        // silent.
        if (watch->isConnected())
            m_watches.push_back(std::move(watch));
    }

private:
    std::vector<std::unique_ptr<DBusSignalWatch>> m_watches;
};

} // namespace

DBusWakeNotifier::DBusWakeNotifier(QDBusConnection systemBus, QDBusConnection sessionBus)
    : m_systemBus(std::move(systemBus)), m_sessionBus(std::move(sessionBus)),
      m_sessionPath(std::make_shared<QString>())
{
    // Returning here leaves the session path empty, which the activation predicate treats as no
    // match.
    if (!m_systemBus.isConnected())
        return;
    // "auto" is the caller's session, or its user's display session when the caller runs outside one.
    QDBusMessage call = QDBusMessage::createMethodCall(login1Service, login1Path, login1Manager,
                                                       QStringLiteral("GetSession"));
    call << QStringLiteral("auto");
    m_sessionLookup = std::make_unique<QDBusPendingCallWatcher>(m_systemBus.asyncCall(call));
    // The lambda captures the shared string rather than the notifier. The watcher belongs to the
    // notifier, so if that is destroyed before the reply, the path stays empty for the remaining
    // observations.
    QObject::connect(m_sessionLookup.get(), &QDBusPendingCallWatcher::finished,
                     [path = m_sessionPath](QDBusPendingCallWatcher* watcher) {
                         const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
                         if (reply.isValid())
                             *path = reply.value().path();
                     });
}

// Defined here because the header only forward-declares QDBusPendingCallWatcher, and unique_ptr
// needs the complete type to delete it.
DBusWakeNotifier::~DBusWakeNotifier() = default;

std::unique_ptr<WakeObservation> DBusWakeNotifier::observe(WakeEvent event, std::function<void()> handler)
{
    auto observation = std::make_unique<DBusWakeObservation>();
    switch (event) {
    case WakeEvent::ResumedFromSleep:
        // Sent with true before the sleep and with false after it.
        observation->watch(m_systemBus,
                           {login1Service, login1Path, login1Manager, QStringLiteral("PrepareForSleep")},
                           isFalse, handler);
        break;
    case WakeEvent::SessionActivated:
        // Any path: the session's own is learnt later, and each message is checked against it.
        observation->watch(
            m_systemBus, {login1Service, QString(), propertiesInterface, QStringLiteral("PropertiesChanged")},
            [path = m_sessionPath](const QDBusMessage& message) {
                return !path->isEmpty() && message.path() == *path && isActivation(message);
            },
            handler);
        break;
    case WakeEvent::ScreenSaverEnded:
        // Desktops publish the screen saver under either name, at varying paths.
        for (const QString& name :
             {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")})
            observation->watch(m_sessionBus, {name, QString(), name, QStringLiteral("ActiveChanged")},
                               isFalse, handler);
        break;
    }
    return observation;
}

} // namespace lumbra
