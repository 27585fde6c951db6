#pragma once

#include "platform/InstanceClaim.h"

#include <memory>

#include <QDBusConnection>

namespace lumbra {

class InstanceEndpointObject;

/// The claim as a well-known name on the session bus, for a session without an X display. The
/// bus gives the name to one connection only and takes it back when that connection ends. The
/// holder answers the Endpoint method of its object with its endpoint.
class DBusInstanceClaim final : public InstanceClaim {
public:
    static constexpr char serviceName[] = "io.github.lumbra.Lumbra";
    static constexpr char objectPath[] = "/io/github/lumbra/Lumbra";
    static constexpr char interfaceName[] = "io.github.lumbra.Lumbra.Instance";
    static constexpr char endpointMethod[] = "Endpoint";

    /// Over \a bus, which may be disconnected (the claim is then Unavailable).
    explicit DBusInstanceClaim(QDBusConnection bus);
    /// Gives the name back.
    ~DBusInstanceClaim() override;

    DBusInstanceClaim(const DBusInstanceClaim&) = delete;
    DBusInstanceClaim& operator=(const DBusInstanceClaim&) = delete;

    Standing claim() override;
    Standing look() override;
    bool publish(const QString& endpoint) override;

private:
    Standing heldByOther() const;
    // What the holder, a process of this user, answers; empty when not a path of this user's.
    QString endpointOfHolder() const;

    QDBusConnection m_bus;
    bool m_won = false;
    std::unique_ptr<InstanceEndpointObject> m_object;
};

} // namespace lumbra
