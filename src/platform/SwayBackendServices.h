#pragma once

#include "platform/BackendServices.h"

#include <memory>

namespace lumbra {

class SwaySessionBackend;

/// Headless outputs of sway, over its IPC socket. Sway before 1.8 cannot remove an output, so
/// there every display is refused for that reason.
class SwayBackendServices final : public BackendServices {
    Q_DECLARE_TR_FUNCTIONS(PlatformFactory)

public:
    /// The backend over the socket in \a setup; an UnavailableBackend that says why when sway does
    /// not answer there or is older than 1.8.
    static std::unique_ptr<BackendServices> make(const BackendSetup& setup);

    explicit SwayBackendServices(std::unique_ptr<SwaySessionBackend> backend);
    ~SwayBackendServices() override;

    BackendDescription describe() const override;
    std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService() override;
    std::unique_ptr<DisplayQueryService> makeDisplayQueryService() override;
    std::unique_ptr<CaptureService> makeCaptureService() override;
    /// Binds the combination in sway for this session, unless the user's configuration binds it.
    QString registerResetShortcut(QKeyCombination combination, const QString& program,
                                  const QStringList& arguments) override;

private:
    const std::unique_ptr<SwaySessionBackend> m_backend;
};

} // namespace lumbra
