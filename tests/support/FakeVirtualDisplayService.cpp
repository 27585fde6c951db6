/*
 * Creates fake displays whose handles read and write one state block shared with the test.
 * Creating a display runs the test's hook, then the refusal check, and only then records the
 * descriptor and hands out an id. Destroying the handle takes that id off the live list again.
 */
#include "FakeVirtualDisplayService.h"

#include <algorithm>

namespace lumbra::test {

namespace {

class FakeHandle final : public VirtualDisplayHandle {
public:
    // The kind is fixed at creation, so changing kindOfNew later affects new displays only. It is
    // read through m_state, which is declared first, since the parameter has been moved from.
    FakeHandle(std::shared_ptr<FakeVirtualDisplayService::State> state, std::uint32_t id)
        : m_state(std::move(state)), m_id(id), m_kind(m_state->kindOfNew)
    {}
    ~FakeHandle() override
    {
        std::erase(m_state->live, m_id);
        m_state->onLost.erase(m_id);
    }
    void setOnLost(std::function<void()> onLost) override { m_state->onLost[m_id] = std::move(onLost); }
    DisplayLoss lossReason() const override { return m_state->lossReason; }

    std::uint32_t displayID() const override { return m_id; }
    bool applySettings(const DisplaySettings& settings) override
    {
        // Recorded before the verdict, so rejected settings appear in the list too.
        m_state->applied.push_back(settings);
        return !(m_state->rejectSettings && m_state->rejectSettings(settings));
    }
    DisplayKind kind() const override { return m_kind; }
    bool outputSizeIsDrivers() const override { return m_state->outputSizeIsDrivers; }
    QString serverName() const override
    {
        const auto it = m_state->serverNames.find(m_id);
        return it == m_state->serverNames.end() ? QString() : it->second;
    }
    std::optional<QRect> geometry() const override
    {
        const auto it = m_state->geometries.find(m_id);
        return it == m_state->geometries.end() ? std::nullopt : std::optional<QRect>(it->second);
    }

private:
    std::shared_ptr<FakeVirtualDisplayService::State> m_state;
    std::uint32_t m_id;
    DisplayKind m_kind;
};

} // namespace

VirtualDisplayService::Created FakeVirtualDisplayService::createDisplay(const DisplayDescriptor& descriptor)
{
    // Runs before the refusal check, so the hook can still change the outcome.
    if (m_state->whileCreating)
        m_state->whileCreating();
    if (m_state->refuse && m_state->refuse(descriptor))
        return Created::failed(m_state->refusal);
    m_state->created.push_back(descriptor);
    const std::uint32_t id = m_state->nextID++;
    m_state->live.push_back(id);
    return Created::done(std::make_unique<FakeHandle>(m_state, id));
}

} // namespace lumbra::test
