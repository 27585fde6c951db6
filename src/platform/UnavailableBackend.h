#pragma once

#include "platform/Backend.h"
#include "platform/BackendServices.h"

#include <memory>

namespace lumbra {

/// The backend that makes nothing: every display is refused for one reason, nothing is found or
/// captured, and the description says why in words.
class UnavailableBackend final : public BackendServices {
    Q_DECLARE_TR_FUNCTIONS(PlatformFactory)

public:
    /// \a shortcutProblem: why the reset combination cannot be a desktop shortcut, where the
    /// backend would have made one; empty where none is made anyway.
    UnavailableBackend(DisplayRefusal refusal, BackendDescription description, QString shortcutProblem = {});

    /// No display server can be reached.
    static std::unique_ptr<BackendServices> noServer(const BackendSetup& setup);
    /// A Wayland desktop that no backend serves; never RandR monitors in its XWayland, which no
    /// one but the program itself would see. Sway that gave a version older than 1.8 and KDE
    /// Plasma are told apart, with why.
    static std::unique_ptr<BackendServices> unsupportedDesktop(const BackendSetup& setup);
    /// Sway older than 1.8 (\a version as it gives it), which cannot remove an output it made.
    static std::unique_ptr<BackendServices> oldSway(const QString& version);
    /// \a backend was chosen, but this build was made without it.
    static std::unique_ptr<BackendServices> notBuilt(Backend backend);

    BackendDescription describe() const override { return m_description; }
    std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService() override;
    std::unique_ptr<DisplayQueryService> makeDisplayQueryService() override;
    std::unique_ptr<CaptureService> makeCaptureService() override;
    QString registerResetShortcut(QKeyCombination combination, const QString& program,
                                  const QStringList& arguments) override;

private:
    const DisplayRefusal m_refusal;
    const BackendDescription m_description;
    const QString m_shortcutProblem;
};

} // namespace lumbra
