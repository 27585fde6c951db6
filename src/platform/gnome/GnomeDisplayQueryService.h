#pragma once

#include "platform/DisplayQueryService.h"

#include <memory>

namespace lumbra {

class GnomeDisplayRegistry;
class MutterBus;
class MutterDisplayConfig;

/// The online displays of GNOME's mutter: the monitors of its current configuration, each read
/// afresh when asked, since the compositor re-arranges them at will. Lumbra's own displays
/// carry the numbers the registry gave them, every other monitor a number made from its names.
class GnomeDisplayQueryService final : public DisplayQueryService {
public:
    /// Connects to the session bus with a connection of its own; null when the compositor
    /// offers no display configuration there.
    static std::unique_ptr<GnomeDisplayQueryService> connect(std::shared_ptr<GnomeDisplayRegistry> registry);
    ~GnomeDisplayQueryService() override;

    GnomeDisplayQueryService(const GnomeDisplayQueryService&) = delete;
    GnomeDisplayQueryService& operator=(const GnomeDisplayQueryService&) = delete;

    std::optional<std::vector<OnlineDisplay>> onlineDisplays() override;
    /// The application's windows are X clients of XWayland, which shows each compositor monitor
    /// as a screen at the monitor's place in the layout; the screen is found by that place.
    std::optional<std::uint32_t> screenNumber(const QString& screenName) override;

private:
    GnomeDisplayQueryService(std::shared_ptr<MutterBus> bus, std::shared_ptr<GnomeDisplayRegistry> registry);

    const std::shared_ptr<MutterBus> m_bus;
    const std::unique_ptr<MutterDisplayConfig> m_config;
    const std::shared_ptr<GnomeDisplayRegistry> m_registry;
};

} // namespace lumbra
