#include "platform/DBusInstanceClaim.h"

#include "platform/PublishedEndpoint.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

namespace lumbra {

namespace {

// Short: the holder may be starting up, and the caller asks again.
constexpr int callTimeoutMs = 500;

} // namespace

/// Answers the Endpoint method. The bus's own thread may call it, so what it answers is fixed
/// when it is made.
class InstanceEndpointObject final : public QDBusVirtualObject {
public:
    explicit InstanceEndpointObject(QString endpoint) : m_endpoint(std::move(endpoint)) {}

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"%1\"><method name=\"%2\"><arg type=\"s\" direction=\"out\"/>"
                              "</method></interface>")
            .arg(QLatin1StringView(DBusInstanceClaim::interfaceName),
                 QLatin1StringView(DBusInstanceClaim::endpointMethod));
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // D-Bus lets a caller leave the interface out, so an empty one is accepted. Returning
        // false leaves the call to Qt, which answers it with an error.
        if (message.type() != QDBusMessage::MethodCallMessage ||
            message.member() != QLatin1StringView(DBusInstanceClaim::endpointMethod) ||
            (!message.interface().isEmpty() &&
             message.interface() != QLatin1StringView(DBusInstanceClaim::interfaceName)))
            return false;
        connection.send(message.createReply(m_endpoint));
        return true;
    }

private:
    const QString m_endpoint;
};

DBusInstanceClaim::DBusInstanceClaim(QDBusConnection bus) : m_bus(std::move(bus)) {}

DBusInstanceClaim::~DBusInstanceClaim()
{
    // This body runs before m_object is destroyed, so the connection lets go of the object while
    // it still exists. Other copies of m_bus may keep the connection open, so its end cannot be
    // relied on to release the name.
    if (m_object)
        m_bus.unregisterObject(QLatin1StringView(objectPath));
    if (m_won)
        m_bus.unregisterService(QLatin1StringView(serviceName));
}

InstanceClaim::Standing DBusInstanceClaim::claim()
{
    if (m_won)
        return {State::Won, {}};
    QDBusConnectionInterface* const bus = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!bus)
        return {State::Unavailable, {}};
    // Not queued: a start that does not get the name at once is not the running instance.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus->registerService(QLatin1StringView(serviceName), QDBusConnectionInterface::DontQueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return {State::Unavailable, {}};
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_won = true;
        return {State::Won, {}};
    }
    return heldByOther();
}

InstanceClaim::Standing DBusInstanceClaim::look()
{
    if (m_won)
        return {State::Won, {}};
    QDBusConnectionInterface* const bus = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!bus)
        return {State::Unavailable, {}};
    const QDBusReply<bool> registered = bus->isServiceRegistered(QLatin1StringView(serviceName));
    if (!registered.isValid())
        return {State::Unavailable, {}};
    if (!registered.value())
        return {State::Free, {}};
    return heldByOther();
}

bool DBusInstanceClaim::publish(const QString& endpoint)
{
    // The endpoint can be published once; a second call fails and leaves the first answer in
    // place.
    if (!m_won || m_object)
        return false;
    auto object = std::make_unique<InstanceEndpointObject>(endpoint);
    // The connection keeps a plain pointer, so m_object must own the object from here on. If
    // registration fails, the local pointer frees it and publish() can be tried again.
    if (!m_bus.registerVirtualObject(QLatin1StringView(objectPath), object.get()))
        return false;
    m_object = std::move(object);
    return true;
}

InstanceClaim::Standing DBusInstanceClaim::heldByOther() const
{
    // A session bus is the user's own, yet another user's process could hold the name on a bus
    // that lets it in.
    const QDBusReply<uint> uid = m_bus.interface()->serviceUid(QLatin1StringView(serviceName));
    if (uid.isValid() && uid.value() != ::geteuid())
        return {State::HeldByOther, {}, uid.value()};
    return {State::HeldByOther, uid.isValid() ? endpointOfHolder() : QString(), {}};
}

QString DBusInstanceClaim::endpointOfHolder() const
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1StringView(serviceName), QLatin1StringView(objectPath),
                                       QLatin1StringView(interfaceName), QLatin1StringView(endpointMethod));
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 1 ||
        answer.arguments().constFirst().metaType() != QMetaType::fromType<QString>())
        return {};
    return PublishedEndpoint::accept(answer.arguments().constFirst().toString().toUtf8()).value_or(QString());
}

} // namespace lumbra
