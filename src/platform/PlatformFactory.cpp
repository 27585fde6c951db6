#include "platform/PlatformFactory.h"

#ifdef LUMBRA_WITH_X11
#include "platform/x11/X11VirtualDisplayService.h"
#endif

namespace lumbra {

namespace {

class UnavailableVirtualDisplayService final : public VirtualDisplayService {
public:
    std::unique_ptr<VirtualDisplayHandle> createDisplay(const DisplayDescriptor&) override { return nullptr; }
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

} // namespace lumbra
