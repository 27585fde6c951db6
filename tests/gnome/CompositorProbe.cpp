/*
 * Wraps a MutterDisplayConfig on its own bus connection so that tests can read the compositor's
 * state, wait for it to change and compare two snapshots. open() yields a probe only after one
 * state has been read successfully.
 */
#include "CompositorProbe.h"

#include "platform/gnome/MutterBus.h"
#include "platform/gnome/MutterDisplayConfig.h"

#include <algorithm>

namespace lumbra::test {

std::unique_ptr<CompositorProbe> CompositorProbe::open()
{
    Result<std::shared_ptr<MutterBus>> bus = MutterBus::open();
    if (!bus)
        return nullptr;
    auto config = std::make_unique<MutterDisplayConfig>(bus.value());
    if (!config->currentState())
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it. The config already holds
    // its own share of the bus.
    return std::unique_ptr<CompositorProbe>(new CompositorProbe(std::move(bus.value()), std::move(config)));
}

CompositorProbe::CompositorProbe(std::shared_ptr<MutterBus> bus, std::unique_ptr<MutterDisplayConfig> config)
    : m_bus(std::move(bus)), m_config(std::move(config))
{}

// Defined here because the header only forward-declares MutterDisplayConfig, and unique_ptr needs
// the complete type to delete it.
CompositorProbe::~CompositorProbe() = default;

std::optional<MutterDisplayState> CompositorProbe::state() const
{
    return m_config->currentState();
}

std::optional<MutterDisplayState> CompositorProbe::waitFor(const Test& test,
                                                           std::chrono::milliseconds deadline) const
{
    if (std::optional<MutterDisplayState> accepted =
            m_config->waitFor(test, MutterDisplayConfig::Clock::now() + deadline))
        return accepted;
    // After a timeout the state is read afresh, so a returned value does not prove that the test
    // accepted it.
    return state();
}

std::vector<MutterMonitor> CompositorProbe::added(const MutterDisplayState& before,
                                                  const MutterDisplayState& now)
{
    std::vector<MutterMonitor> monitors;
    // Matched by key: with A before and A, B now, the result is B. Monitors that went away are not
    // reported.
    std::copy_if(now.monitors.begin(), now.monitors.end(), std::back_inserter(monitors),
                 [&](const MutterMonitor& m) { return !before.monitor(m.key); });
    return monitors;
}

std::vector<MutterMonitorKey> CompositorProbe::keys(const MutterDisplayState& state)
{
    std::vector<MutterMonitorKey> keys;
    for (const MutterMonitor& m : state.monitors)
        keys.push_back(m.key);
    return keys;
}

} // namespace lumbra::test
