/*
 * Registers a key combination and runs its action from the scheduler, not inside the service's
 * callback.
 */
#include "manager/EmergencyHotKey.h"

#include "platform/Scheduler.h"

namespace lumbra {

EmergencyHotKey::EmergencyHotKey(GlobalHotKeyService& service, Scheduler& scheduler,
                                 QKeyCombination combination, std::function<void()> action)
    : m_action(std::make_shared<std::function<void()>>(std::move(action)))
{
    m_registration = service.registerHotKey(combination, [&scheduler, weak = std::weak_ptr(m_action)] {
        scheduler.post([weak] {
            // A press still queued when this object is destroyed does nothing; once locked, the
            // action outlives even its own destruction of this object.
            if (const auto action = weak.lock(); action && *action)
                (*action)();
        });
    });
}

EmergencyHotKey::~EmergencyHotKey() = default;

} // namespace lumbra
