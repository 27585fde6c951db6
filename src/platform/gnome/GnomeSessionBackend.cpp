/*
 * Probes mutter's screen cast once, in the constructor, and makes the GNOME services from what
 * that found. Success leaves a registry that the display and capture services made here share;
 * failure leaves it null, and both display factories then return null. A refusal by the bus is
 * remembered apart from other failures, so that capture can say why it is unavailable. The
 * shortcut call uses none of this state.
 */
#include "platform/gnome/GnomeSessionBackend.h"

#include "model/LogCategories.h"
#include "platform/MonitorPlaces.h"
#include "platform/UnavailableCaptureService.h"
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
    // This connection serves just the probe: nothing here keeps it, and the registry is made
    // without it.
    const Result<std::shared_ptr<MutterBus>> bus = MutterBus::open();
    if (!bus) {
        qCWarning(lcGnome).noquote() << "GNOME's screen cast cannot be reached:" << bus.reason();
        return;
    }
    // What counts is whether the query is answered; the version number itself is not compared with
    // anything.
    if (const Result<int, MutterBus::Failure> version = MutterScreenCast::version(*bus.value()); !version) {
        qCWarning(lcGnome).noquote() << "GNOME's screen cast cannot be reached:" << version.reason().words;
        // A new start may have what this one lacks, once the user allowed it.
        if (version.reason().denied)
            m_captureAccess = CaptureAccess::refused(deniedAdvice(), true);
        return;
    }
    // Made last, so that a registry that is not null means both steps above passed;
    // hasScreenCast() tests exactly this.
    m_registry = std::make_shared<GnomeDisplayRegistry>();
}

GnomeSessionBackend::~GnomeSessionBackend() = default;

std::unique_ptr<VirtualDisplayService> GnomeSessionBackend::makeVirtualDisplayService()
{
    return m_registry
               ? GnomeVirtualDisplayService::connect(
                     m_registry, MonitorPlaces::stateFilePath(QStringLiteral("gnome-monitor-places.json")))
               : nullptr;
}

std::unique_ptr<DisplayQueryService> GnomeSessionBackend::makeDisplayQueryService()
{
    return m_registry ? GnomeDisplayQueryService::connect(m_registry) : nullptr;
}

std::unique_ptr<CaptureService> GnomeSessionBackend::makeCaptureService()
{
    if (m_registry)
        return std::make_unique<GnomeCaptureService>(m_registry);
    // Reached without a registry. A version query that failed as denied gives the service that
    // carries the advice; a bus that did not open, or a failure of another kind, ends in null
    // below.
    if (!m_captureAccess)
        return std::make_unique<UnavailableCaptureService>(m_captureAccess);
    return nullptr;
}

QString GnomeSessionBackend::deniedAdvice()
{
    return tr(
        "The session bus does not let Lumbra use GNOME's screen cast (org.gnome.Mutter.ScreenCast): its "
        "policy or a sandbox forbids it. Allow Lumbra to talk to that name (in a Flatpak: "
        "--talk-name=org.gnome.Mutter.ScreenCast), then restart the app.");
}

MediaKeysShortcut::Result GnomeSessionBackend::ensureShortcut(MediaKeysShortcut::Wanted wanted,
                                                              const QString& program,
                                                              const QStringList& arguments)
{
    // Replaces any command already in this copy of the wanted shortcut; the caller's own is
    // untouched.
    wanted.command = MediaKeysShortcut::commandLine(program, arguments);
    MediaKeysShortcut shortcut;
    return shortcut.ensure(wanted);
}

} // namespace lumbra
