#pragma once

#include "platform/WakeNotifier.h"

#include <memory>

#include <QDBusConnection>
#include <QString>

class QDBusPendingCallWatcher;

namespace lumbra {

/// Wake events from the desktop's D-Bus services: logind on the system bus tells of the end of
/// a sleep and of this process's session becoming active, the screen saver on the session bus of
/// the screens waking. A bus or service that is not there simply never reports anything.
class DBusWakeNotifier final : public WakeNotifier {
public:
    /// Either bus may be disconnected. Looks up this process's logind session right away; until
    /// logind has answered, session activations are not reported.
    DBusWakeNotifier(QDBusConnection systemBus, QDBusConnection sessionBus);
    ~DBusWakeNotifier() override;

    std::unique_ptr<WakeObservation> observe(WakeEvent event, std::function<void()> handler) override;

    /// The object path of this process's logind session; empty while unknown.
    QString sessionPath() const { return *m_sessionPath; }

private:
    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
    // Shared with the observations, which may outlive the notifier.
    std::shared_ptr<QString> m_sessionPath;
    std::unique_ptr<QDBusPendingCallWatcher> m_sessionLookup;
};

} // namespace lumbra
