#pragma once

#include "platform/GlobalHotKeyService.h"

#include <functional>
#include <memory>

namespace lumbra {

class Scheduler;

/// A key combination that runs one action from whichever application has the focus, as a way out
/// when the screens can no longer be used. Each press posts the action to the main queue, so it
/// never runs inside the window system's event handling.
///
/// A combination that cannot be had (another client holds it) leaves the hot key silent: there is
/// no one to tell at that point, and the program works on without it.
class EmergencyHotKey final {
public:
    /// Control+Alt+Super+Escape (Qt calls Super Meta).
    static constexpr QKeyCombination standardCombination{
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, Qt::Key_Escape};

    /// Registers \a combination at \a service; each press posts \a action to \a scheduler, which
    /// must outlive this object.
    EmergencyHotKey(GlobalHotKeyService& service, Scheduler& scheduler, QKeyCombination combination,
                    std::function<void()> action);
    /// Gives the combination back; actions posted but not yet run are dropped.
    ~EmergencyHotKey();

    EmergencyHotKey(const EmergencyHotKey&) = delete;
    EmergencyHotKey& operator=(const EmergencyHotKey&) = delete;

    /// False when the combination could not be had, so presses do nothing.
    bool isRegistered() const { return m_registration != nullptr; }

private:
    // Shared with the posted tasks, which hold it weakly.
    std::shared_ptr<std::function<void()>> m_action;
    std::unique_ptr<HotKeyRegistration> m_registration;
};

} // namespace lumbra
