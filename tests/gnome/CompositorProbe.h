#pragma once

#include "platform/gnome/MutterDisplayState.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumbra {
class MutterBus;
class MutterDisplayConfig;
} // namespace lumbra

namespace lumbra::test {

/// The compositor's monitors as a bystander sees them, through a bus connection of its own.
class CompositorProbe final {
public:
    using Test = std::function<bool(const MutterDisplayState&)>;

    /// Null when the session's compositor cannot be asked.
    static std::unique_ptr<CompositorProbe> open();
    ~CompositorProbe();

    std::optional<MutterDisplayState> state() const;
    /// Waits up to \a deadline for a state that \a test accepts; the last state read.
    std::optional<MutterDisplayState>
    waitFor(const Test& test, std::chrono::milliseconds deadline = std::chrono::seconds(5)) const;

    /// The monitors of \a now that \a before did not have, in the compositor's order.
    static std::vector<MutterMonitor> added(const MutterDisplayState& before, const MutterDisplayState& now);
    /// The connectors and serials of every monitor, to compare two states by.
    static std::vector<MutterMonitorKey> keys(const MutterDisplayState& state);

private:
    CompositorProbe(std::shared_ptr<MutterBus> bus, std::unique_ptr<MutterDisplayConfig> config);

    std::shared_ptr<MutterBus> m_bus;
    std::unique_ptr<MutterDisplayConfig> m_config;
};

} // namespace lumbra::test
