#pragma once

#include "platform/CaptureService.h"
#include "platform/DisplayQueryService.h"
#include "platform/VirtualDisplayService.h"

#include <memory>

namespace lumbra {

class GnomeDisplayRegistry;

/// What the GNOME backend's services share: the registry of the displays this program made,
/// through which the display query numbers them and the capture finds their streams.
class GnomeServices final {
public:
    explicit GnomeServices(std::shared_ptr<GnomeDisplayRegistry> registry) : registry(std::move(registry)) {}
    const std::shared_ptr<GnomeDisplayRegistry> registry;
};

/// The shared part of the GNOME services; null when the session has no compositor screen cast.
std::shared_ptr<GnomeServices> connectGnomeServices();

/// Each service keeps its own reference to what it shares, so none depends on the order in
/// which they go. Null when the compositor does not offer what the service needs.
std::unique_ptr<VirtualDisplayService>
makeGnomeVirtualDisplayService(const std::shared_ptr<GnomeServices>& shared);
std::unique_ptr<DisplayQueryService>
makeGnomeDisplayQueryService(const std::shared_ptr<GnomeServices>& shared);
std::unique_ptr<CaptureService> makeGnomeCaptureService(const std::shared_ptr<GnomeServices>& shared);

} // namespace lumbra
