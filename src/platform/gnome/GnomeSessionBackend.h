#pragma once

#include "platform/gnome/GnomeBackend.h"

#include <memory>

#include <QCoreApplication>

namespace lumbra {

class GnomeDisplayRegistry;

/// The GNOME backend of the running session: mutter's screen cast and display state, GNOME's
/// shortcut settings. Its services share the registry of the displays this program made, through
/// which the display query numbers them and the capture finds their streams; each holds its own
/// reference, so none depends on the order in which they go.
class GnomeSessionBackend final : public GnomeBackend {
    Q_DECLARE_TR_FUNCTIONS(GnomeSessionBackend)

public:
    GnomeSessionBackend();
    ~GnomeSessionBackend() override;

    bool hasScreenCast() const override { return m_registry != nullptr; }
    std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService() override;
    std::unique_ptr<DisplayQueryService> makeDisplayQueryService() override;
    /// Where the bus refused the screen cast to this process, one that captures nothing and says
    /// why; null where the screen cast cannot be reached for another reason.
    std::unique_ptr<CaptureService> makeCaptureService() override;
    MediaKeysShortcut::Result ensureShortcut(MediaKeysShortcut::Wanted wanted, const QString& program,
                                             const QStringList& arguments) override;

    /// What a sandbox or the session bus's policy that keeps this process from the screen cast is
    /// told.
    static QString deniedAdvice();

private:
    // Null when the compositor's screen cast cannot be reached.
    std::shared_ptr<GnomeDisplayRegistry> m_registry;
    // Refused when the bus would not let this process ask the screen cast.
    CaptureAccess m_captureAccess;
};

} // namespace lumbra
