/*
 * Probes once, at construction, whether the session bus and mutter's screen cast answer, and
 * creates the shared display registry only if both do. The three make functions take the
 * registry's presence as their go-ahead and pass it to the service they build, returning null
 * without it. The shortcut path does not consult it.
 */
#include "platform/gnome/GnomeSessionBackend.h"

#include "model/LogCategories.h"
#include "platform/gnome/GnomeCaptureService.h"
#include "platform/gnome/GnomeDisplayQueryService.h"
#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/gnome/GnomeVirtualDisplayService.h"
#include "platform/gnome/MutterBus.h"
#include "platform/gnome/MutterScreenCast.h"

#include <QDebug>

namespace lumbra {

GnomeSessionBackend::GnomeSessionBackend()
{
    QString why;
    // Serves the probe only: the pointer is local, and the services are handed the registry, not
    // this bus.
    const std::shared_ptr<MutterBus> bus = MutterBus::open(&why);
    // A failed open stops here before the null bus is dereferenced, and why holds the reason from
    // whichever step failed.
    if (!bus || !MutterScreenCast::version(*bus, &why)) {
        qCWarning(lcGnome).noquote() << "GNOME's screen cast cannot be reached:" << why;
        return;
    }
    m_registry = std::make_shared<GnomeDisplayRegistry>();
}

GnomeSessionBackend::~GnomeSessionBackend() = default;

std::unique_ptr<VirtualDisplayService> GnomeSessionBackend::makeVirtualDisplayService()
{
    return m_registry ? GnomeVirtualDisplayService::connect(m_registry) : nullptr;
}

std::unique_ptr<DisplayQueryService> GnomeSessionBackend::makeDisplayQueryService()
{
    return m_registry ? GnomeDisplayQueryService::connect(m_registry) : nullptr;
}

std::unique_ptr<CaptureService> GnomeSessionBackend::makeCaptureService()
{
    return m_registry ? std::make_unique<GnomeCaptureService>(m_registry) : nullptr;
}

MediaKeysShortcut::Result GnomeSessionBackend::ensureShortcut(MediaKeysShortcut::Wanted wanted,
                                                              const QString& program,
                                                              const QStringList& arguments)
{
    // Replaces any command the caller had set; wanted is a copy, so the caller's own stays
    // unchanged.
    wanted.command = MediaKeysShortcut::commandLine(program, arguments);
    MediaKeysShortcut shortcut;
    return shortcut.ensure(wanted);
}

} // namespace lumbra
