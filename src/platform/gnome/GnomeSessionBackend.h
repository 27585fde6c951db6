#pragma once

#include "platform/gnome/GnomeBackend.h"

#include <memory>

namespace lumbra {

class GnomeServices;

/// The GNOME backend of the running session: mutter's screen cast and display state, GNOME's
/// shortcut settings.
class GnomeSessionBackend final : public GnomeBackend {
public:
    GnomeSessionBackend();
    ~GnomeSessionBackend() override;

    bool hasScreenCast() const override { return m_services != nullptr; }
    std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService() override;
    std::unique_ptr<DisplayQueryService> makeDisplayQueryService() override;
    std::unique_ptr<CaptureService> makeCaptureService() override;
    MediaKeysShortcut::Result ensureShortcut(MediaKeysShortcut::Wanted wanted, const QString& program,
                                             const QStringList& arguments) override;

private:
    // Null when the compositor's screen cast cannot be reached.
    std::shared_ptr<GnomeServices> m_services;
};

} // namespace lumbra
