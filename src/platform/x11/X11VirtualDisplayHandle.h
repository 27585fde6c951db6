#pragma once

#include "platform/VirtualDisplayService.h"

#include <cstdint>
#include <memory>

namespace lumbra {

class X11MonitorBackend;

/// A live virtual display on X11: a spare output switched on, or a RandR monitor; ended with this object.
class X11VirtualDisplayHandle final : public VirtualDisplayHandle {
public:
    X11VirtualDisplayHandle(std::shared_ptr<X11MonitorBackend> backend, std::uint32_t id, DisplayKind kind);
    ~X11VirtualDisplayHandle() override;

    X11VirtualDisplayHandle(const X11VirtualDisplayHandle&) = delete;
    X11VirtualDisplayHandle& operator=(const X11VirtualDisplayHandle&) = delete;

    std::uint32_t displayID() const override { return m_id; }
    bool applySettings(const DisplaySettings& settings) override;
    DisplayKind kind() const override { return m_kind; }
    bool outputSizeIsDrivers() const override { return m_kind == DisplayKind::Output; }
    void setOnLost(std::function<void()> onLost) override;
    QString serverName() const override;
    std::optional<QRect> geometry() const override;

private:
    const std::shared_ptr<X11MonitorBackend> m_backend;
    const std::uint32_t m_id;
    const DisplayKind m_kind;
};

} // namespace lumbra
