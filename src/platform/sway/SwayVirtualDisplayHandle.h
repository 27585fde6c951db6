#pragma once

#include "platform/VirtualDisplayService.h"

#include <cstdint>
#include <memory>

namespace lumbra {

class SwayOutputBackend;

/// A live virtual display on sway: one headless output, unplugged with this object.
class SwayVirtualDisplayHandle final : public VirtualDisplayHandle {
public:
    SwayVirtualDisplayHandle(std::shared_ptr<SwayOutputBackend> backend, std::uint32_t id);
    ~SwayVirtualDisplayHandle() override;

    SwayVirtualDisplayHandle(const SwayVirtualDisplayHandle&) = delete;
    SwayVirtualDisplayHandle& operator=(const SwayVirtualDisplayHandle&) = delete;

    std::uint32_t displayID() const override { return m_id; }
    /// An output of the compositor: every client and the pointer use it.
    DisplayKind kind() const override { return DisplayKind::Output; }
    bool applySettings(const DisplaySettings& settings) override;
    /// Runs when the output went without Lumbra asking: another client unplugged it, or sway ended.
    void setOnLost(std::function<void()> onLost) override;
    /// Sway removes an output only when a client asks it to.
    DisplayLoss lossReason() const override { return DisplayLoss::Removed; }
    /// Sway's name of the output ("HEADLESS-2"), as swaymsg lists it.
    QString serverName() const override;
    std::optional<QRect> geometry() const override;

private:
    const std::shared_ptr<SwayOutputBackend> m_backend;
    const std::uint32_t m_id;
};

} // namespace lumbra
