#pragma once

#include "platform/VirtualDisplayService.h"
#include "platform/gnome/GnomeDisplayDirectory.h"

#include <memory>
#include <vector>

namespace lumbra {

class GnomeDisplayRegistry;
class GnomeMonitorBackend;

/// Virtual displays as compositor virtual monitors of GNOME's mutter on Wayland: each is a
/// screen-cast session recording a virtual monitor, alive while its PipeWire stream runs.
/// Its calls block until the compositor has answered (each within a few seconds at most).
class GnomeVirtualDisplayService final : public VirtualDisplayService, public GnomeDisplayDirectory {
public:
    /// Connects to the session bus with a connection of its own and records its displays in
    /// \a registry. Null when the compositor offers no screen cast or display configuration
    /// there. Each display's place in the compositor's layout is kept in \a placesFile (see
    /// MonitorPlaces; empty: for as long as the service lives).
    static std::unique_ptr<GnomeVirtualDisplayService> connect(std::shared_ptr<GnomeDisplayRegistry> registry,
                                                               const QString& placesFile = {});

    /// Ends every display still held, and the connection with them; handles that outlive the
    /// service stay safe to use and release.
    ~GnomeVirtualDisplayService() override;

    GnomeVirtualDisplayService(const GnomeVirtualDisplayService&) = delete;
    GnomeVirtualDisplayService& operator=(const GnomeVirtualDisplayService&) = delete;

    Created createDisplay(const DisplayDescriptor& descriptor) override;

    std::vector<std::uint32_t> liveDisplays() override;
    std::weak_ptr<PipeWireStream> streamOf(std::uint32_t displayID) override;
    QSize pixelSize(std::uint32_t displayID) override;
    std::optional<QPoint> originOf(std::uint32_t displayID) override;

private:
    GnomeVirtualDisplayService(std::shared_ptr<GnomeMonitorBackend> backend,
                               std::shared_ptr<GnomeDisplayRegistry> registry);

    const std::shared_ptr<GnomeMonitorBackend> m_backend;
    const std::shared_ptr<GnomeDisplayRegistry> m_registry;
};

} // namespace lumbra
