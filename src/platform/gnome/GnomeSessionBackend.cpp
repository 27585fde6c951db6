#include "platform/gnome/GnomeSessionBackend.h"

#include "platform/gnome/GnomeServices.h"

#include <utility>

namespace lumbra {

GnomeSessionBackend::GnomeSessionBackend() : m_services(connectGnomeServices()) {}

GnomeSessionBackend::~GnomeSessionBackend() = default;

std::unique_ptr<VirtualDisplayService> GnomeSessionBackend::makeVirtualDisplayService()
{
    return m_services ? makeGnomeVirtualDisplayService(m_services) : nullptr;
}

std::unique_ptr<DisplayQueryService> GnomeSessionBackend::makeDisplayQueryService()
{
    return m_services ? makeGnomeDisplayQueryService(m_services) : nullptr;
}

std::unique_ptr<CaptureService> GnomeSessionBackend::makeCaptureService()
{
    return m_services ? makeGnomeCaptureService(m_services) : nullptr;
}

MediaKeysShortcut::Result GnomeSessionBackend::ensureShortcut(MediaKeysShortcut::Wanted wanted,
                                                              const QString& program,
                                                              const QStringList& arguments)
{
    wanted.command = MediaKeysShortcut::commandLine(program, arguments);
    MediaKeysShortcut shortcut;
    return shortcut.ensure(wanted);
}

} // namespace lumbra
