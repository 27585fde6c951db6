#pragma once

#include "platform/WakeNotifier.h"

#include <functional>
#include <memory>
#include <vector>

namespace lumbra::test {

/// Wake events on the test's command: fire() calls the handlers of every live observation of
/// that event, in the order they were made.
class FakeWakeNotifier final : public WakeNotifier {
public:
    std::unique_ptr<WakeObservation> observe(WakeEvent event, std::function<void()> handler) override
    {
        auto observation = std::make_unique<Observation>(event, std::move(handler));
        m_observations.push_back(observation->alive);
        return observation;
    }

    void fire(WakeEvent event)
    {
        // Copied first: a handler may end observations or start new ones.
        const std::vector<std::weak_ptr<Entry>> observations = m_observations;
        for (const std::weak_ptr<Entry>& weak : observations) {
            if (const auto entry = weak.lock(); entry && entry->event == event)
                entry->handler();
        }
    }

    /// Live observations of \a event.
    int observerCount(WakeEvent event) const
    {
        int count = 0;
        for (const std::weak_ptr<Entry>& weak : m_observations) {
            if (const auto entry = weak.lock(); entry && entry->event == event)
                ++count;
        }
        return count;
    }

private:
    struct Entry {
        WakeEvent event;
        std::function<void()> handler;
    };
    struct Observation final : WakeObservation {
        Observation(WakeEvent event, std::function<void()> handler)
            : alive(std::make_shared<Entry>(Entry{event, std::move(handler)}))
        {}
        std::shared_ptr<Entry> alive;
    };

    std::vector<std::weak_ptr<Entry>> m_observations;
};

} // namespace lumbra::test
