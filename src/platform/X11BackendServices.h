#pragma once

#include "platform/BackendServices.h"

#include <memory>

namespace lumbra {

/// RandR monitors and spare outputs on the X server in $DISPLAY. Each service connects when it is
/// made; one made while the server does not answer refuses for that reason.
class X11BackendServices final : public BackendServices {
    Q_DECLARE_TR_FUNCTIONS(PlatformFactory)

public:
    static std::unique_ptr<BackendServices> make(const BackendSetup& setup);

    BackendDescription describe() const override;
    std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService() override;
    std::unique_ptr<DisplayQueryService> makeDisplayQueryService() override;
    std::unique_ptr<CaptureService> makeCaptureService() override;
};

} // namespace lumbra
