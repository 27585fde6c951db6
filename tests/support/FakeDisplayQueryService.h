/*
 * Answers display queries from a state that the test shares through state(), so it can change the
 * answers and read the query count even after handing the service over.
 */
#pragma once

#include "platform/DisplayQueryService.h"

#include <map>
#include <memory>

namespace lumbra::test {

/// Answers with whatever the test puts in its state; a missing list is a failed query.
class FakeDisplayQueryService final : public DisplayQueryService {
public:
    struct State {
        // The default is a successful query that finds no displays; std::nullopt makes it fail.
        std::optional<std::vector<OnlineDisplay>> online = std::vector<OnlineDisplay>();
        std::map<QString, std::uint32_t> screenNumbers;
        int queries = 0;
    };

    FakeDisplayQueryService() : m_state(std::make_shared<State>()) {}

    std::optional<std::vector<OnlineDisplay>> onlineDisplays() override
    {
        // Failed queries count too, while screenNumber() lookups do not.
        ++m_state->queries;
        return m_state->online;
    }

    std::optional<std::uint32_t> screenNumber(const QString& screenName) override
    {
        const auto it = m_state->screenNumbers.find(screenName);
        return it == m_state->screenNumbers.end() ? std::nullopt : std::optional(it->second);
    }

    std::shared_ptr<State> state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

} // namespace lumbra::test
