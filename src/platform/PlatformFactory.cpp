#include "platform/PlatformFactory.h"

#ifdef LUMBRA_WITH_X11
#include "platform/x11/X11DisplayQueryService.h"
#include "platform/x11/X11VirtualDisplayService.h"
#endif

namespace lumbra {

namespace {

class UnavailableVirtualDisplayService final : public VirtualDisplayService {
public:
    std::unique_ptr<VirtualDisplayHandle> createDisplay(const DisplayDescriptor&) override { return nullptr; }
};

class UnavailableDisplayQueryService final : public DisplayQueryService {
public:
    std::optional<std::vector<OnlineDisplay>> onlineDisplays() override { return std::nullopt; }
    std::optional<std::uint32_t> screenNumber(const QString&) override { return std::nullopt; }
};

} // namespace

std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService()
{
#ifdef LUMBRA_WITH_X11
    if (auto service = X11VirtualDisplayService::connect())
        return service;
#endif
    return std::make_unique<UnavailableVirtualDisplayService>();
}

std::unique_ptr<DisplayQueryService> makeDisplayQueryService()
{
#ifdef LUMBRA_WITH_X11
    if (auto service = X11DisplayQueryService::connect())
        return service;
#endif
    return std::make_unique<UnavailableDisplayQueryService>();
}

} // namespace lumbra
