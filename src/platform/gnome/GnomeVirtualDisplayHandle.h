#pragma once

#include "platform/VirtualDisplayService.h"

#include <cstdint>
#include <memory>

namespace lumbra {

class GnomeMonitorBackend;

/// A live virtual display on GNOME: one compositor virtual monitor, ended with this object.
class GnomeVirtualDisplayHandle final : public VirtualDisplayHandle {
public:
    GnomeVirtualDisplayHandle(std::shared_ptr<GnomeMonitorBackend> backend, std::uint32_t id);
    ~GnomeVirtualDisplayHandle() override;

    GnomeVirtualDisplayHandle(const GnomeVirtualDisplayHandle&) = delete;
    GnomeVirtualDisplayHandle& operator=(const GnomeVirtualDisplayHandle&) = delete;

    std::uint32_t displayID() const override { return m_id; }
    /// A compositor monitor: every client and the pointer use it.
    DisplayKind kind() const override { return DisplayKind::Output; }
    bool applySettings(const DisplaySettings& settings) override;
    /// Runs when the display's stream ended and no new one could take its place: the
    /// compositor's monitor is gone then, and this handle holds nothing any more.
    void setOnLost(std::function<void()> onLost) override;
    DisplayLoss lossReason() const override { return DisplayLoss::StreamEnded; }
    /// The compositor's connector, which its display settings and tools list; empty when the
    /// compositor does not list the monitor (any more).
    QString serverName() const override;
    std::optional<QRect> geometry() const override;

private:
    const std::shared_ptr<GnomeMonitorBackend> m_backend;
    const std::uint32_t m_id;
};

} // namespace lumbra
