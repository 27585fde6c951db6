#pragma once

#include "platform/BackendServices.h"

#include <memory>

namespace lumbra {

class GnomeBackend;

/// Virtual monitors of GNOME's compositor, from the backend's module. Without the compositor's
/// screen cast every display is refused for that reason.
class GnomeBackendServices final : public BackendServices {
    Q_DECLARE_TR_FUNCTIONS(PlatformFactory)

public:
    /// The backend from the module in \a setup; an UnavailableBackend that says so when the module
    /// cannot be loaded: the session may well be there, what is missing is the program's part.
    static std::unique_ptr<BackendServices> load(const BackendSetup& setup);

    explicit GnomeBackendServices(std::unique_ptr<GnomeBackend> backend);
    ~GnomeBackendServices() override;

    BackendDescription describe() const override;
    std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService() override;
    std::unique_ptr<DisplayQueryService> makeDisplayQueryService() override;
    std::unique_ptr<CaptureService> makeCaptureService() override;
    /// Lists the combination among GNOME's custom shortcuts, unless a shortcut of the user's has it.
    QString registerResetShortcut(QKeyCombination combination, const QString& program,
                                  const QStringList& arguments) override;

private:
    const std::unique_ptr<GnomeBackend> m_backend;
};

} // namespace lumbra
