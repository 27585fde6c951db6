#pragma once

#include <functional>
#include <memory>

namespace lumbra {

enum class WakeEvent {
    ResumedFromSleep, ///< the computer woke from sleep (logind's PrepareForSleep(false))
    ScreenSaverEnded, ///< the screen saver ended (its ActiveChanged(false))
    SessionActivated, ///< the user's session became active again (logind's Active)
};

/// A registration for one wake event; destroying it ends the registration.
class WakeObservation {
public:
    virtual ~WakeObservation() = default;
};

/// Tells the program when the computer, its screens or the session wake up. Sources that the
/// desktop does not offer are skipped silently.
class WakeNotifier {
public:
    virtual ~WakeNotifier() = default;

    /// Calls \a handler on the main thread each time \a event happens, while the returned
    /// observation lives.
    virtual std::unique_ptr<WakeObservation> observe(WakeEvent event, std::function<void()> handler) = 0;
};

} // namespace lumbra
