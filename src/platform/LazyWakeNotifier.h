#pragma once

#include "platform/WakeNotifier.h"

#include <functional>
#include <memory>

namespace lumbra {

/// A wake notifier that is made when something first observes through it. Reaching the buses
/// costs the start milliseconds before the first frame, and nothing observes before a preview
/// starts capturing.
class LazyWakeNotifier final : public WakeNotifier {
public:
    using Maker = std::function<std::unique_ptr<WakeNotifier>()>;

    explicit LazyWakeNotifier(Maker make);
    ~LazyWakeNotifier() override;

    std::unique_ptr<WakeObservation> observe(WakeEvent event, std::function<void()> handler) override;

private:
    Maker m_make;
    std::unique_ptr<WakeNotifier> m_notifier;
};

} // namespace lumbra
