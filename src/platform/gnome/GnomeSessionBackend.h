#pragma once

#include "platform/gnome/GnomeBackend.h"

#include <memory>

namespace lumbra {

class GnomeDisplayRegistry;

/// The GNOME backend of the running session: mutter's screen cast and display state, GNOME's
/// shortcut settings. Its services share the registry of the displays this program made, through
/// which the display query numbers them and the capture finds their streams; each holds its own
/// reference, so none depends on the order in which they go.
class GnomeSessionBackend final : public GnomeBackend {
public:
    GnomeSessionBackend();
    ~GnomeSessionBackend() override;

    bool hasScreenCast() const override { return m_registry != nullptr; }
    std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService() override;
    std::unique_ptr<DisplayQueryService> makeDisplayQueryService() override;
    std::unique_ptr<CaptureService> makeCaptureService() override;
    MediaKeysShortcut::Result ensureShortcut(MediaKeysShortcut::Wanted wanted, const QString& program,
                                             const QStringList& arguments) override;

private:
    // Null when the compositor's screen cast cannot be reached.
    std::shared_ptr<GnomeDisplayRegistry> m_registry;
};

} // namespace lumbra
