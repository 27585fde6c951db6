#pragma once

#include "platform/BackendServices.h"
#include "platform/CaptureService.h"

#include <memory>

namespace lumbra {

/// RandR monitors and spare outputs on the X server in $DISPLAY. Each service connects when it is
/// made; one made while the server does not answer refuses for that reason.
class X11BackendServices final : public BackendServices {
    Q_DECLARE_TR_FUNCTIONS(PlatformFactory)

public:
    /// Asks the server once whether it trusts this client, for the words.
    static std::unique_ptr<BackendServices> make(const BackendSetup& setup);
    explicit X11BackendServices(CaptureAccess screenAccess) : m_screenAccess(std::move(screenAccess)) {}

    BackendDescription describe() const override;
    std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService() override;
    std::unique_ptr<DisplayQueryService> makeDisplayQueryService() override;
    std::unique_ptr<CaptureService> makeCaptureService() override;

private:
    // Refused when the server answers but does not let this client read the screen, nor use RandR.
    const CaptureAccess m_screenAccess;
};

} // namespace lumbra
