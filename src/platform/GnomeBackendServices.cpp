/*
 * Puts the GNOME backend object, whose code lives in a separately loaded module, behind the
 * program's general backend interface. Loading ends either in a wrapper that owns that object or
 * in an unavailable backend that carries the reason. The wrapper asks the object for each service
 * when it is requested, and puts an unavailable one in its place when the object returns null. The
 * reset shortcut takes another path: the combination becomes accelerator text, the object tries to
 * enter it in the desktop's shortcuts, and the outcome becomes a sentence for the user.
 */
#include "platform/GnomeBackendServices.h"

#include "model/LogCategories.h"
#include "platform/GnomeModuleLoader.h"
#include "platform/KeyCombinationText.h"
#include "platform/UnavailableBackend.h"
#include "platform/UnavailableServices.h"
// The interface only: the backend itself is in its module.
#include "platform/gnome/GnomeBackend.h"

#include <QDebug>

namespace lumbra {

std::unique_ptr<BackendServices> GnomeBackendServices::load(const BackendSetup& setup)
{
    // A module path in the setup overrides the installed one; an empty path means no override.
    Result<std::unique_ptr<GnomeBackend>> backend = GnomeModuleLoader::load(
        setup.gnomeModule.isEmpty() ? GnomeModuleLoader::installedPath() : setup.gnomeModule);
    if (backend)
        return std::make_unique<GnomeBackendServices>(std::move(backend.value()));
    // The log gets the loader's technical reason, while the description and the refusal carry only
    // translated text that points to the log.
    qCWarning(lcGnome).noquote() << "The GNOME backend cannot be loaded:" << backend.reason();
    BackendDescription description;
    description.name = tr("GNOME (Wayland)");
    description.limits =
        tr("Lumbra's GNOME support cannot be loaded (see the log), so no virtual displays can be made.");
    return std::make_unique<UnavailableBackend>(DisplayRefusal::BackendNotLoaded, description,
                                                tr("Lumbra's GNOME support cannot be loaded."));
}

GnomeBackendServices::GnomeBackendServices(std::unique_ptr<GnomeBackend> backend)
    : m_backend(std::move(backend))
{}

GnomeBackendServices::~GnomeBackendServices() = default;

BackendDescription GnomeBackendServices::describe() const
{
    BackendDescription description;
    description.name = tr("GNOME (Wayland)");
    // Returning here leaves the identity flag and the placement text at their defaults, since they
    // describe displays that cannot be made in this state.
    if (!m_backend->hasScreenCast()) {
        description.limits = tr("GNOME's screen cast cannot be reached, so no virtual displays can be made.");
        return description;
    }
    description.limits = tr("GNOME names the displays itself and ignores their vendor, product, serial, "
                            "size and colours.");
    description.ignoresIdentity = true;
    description.placement = tr("GNOME puts new displays to the right of your monitors; its display "
                               "settings can move them.");
    return description;
}

std::unique_ptr<VirtualDisplayService> GnomeBackendServices::makeVirtualDisplayService()
{
    // A null service means the backend could not provide it. The caller then gets a service that
    // refuses with ServiceUnreachable, which keeps this case apart from BackendNotLoaded in
    // load().
    if (auto service = m_backend->makeVirtualDisplayService())
        return service;
    return UnavailableServices::virtualDisplays(DisplayRefusal::ServiceUnreachable);
}

std::unique_ptr<DisplayQueryService> GnomeBackendServices::makeDisplayQueryService()
{
    if (auto service = m_backend->makeDisplayQueryService())
        return service;
    return UnavailableServices::displayQueries();
}

std::unique_ptr<CaptureService> GnomeBackendServices::makeCaptureService()
{
    if (auto service = m_backend->makeCaptureService())
        return service;
    return UnavailableServices::capture();
}

QString GnomeBackendServices::registerResetShortcut(QKeyCombination combination, const QString& program,
                                                    const QStringList& arguments)
{
    // The program's key grab hears the combination only while one of its windows has the focus.
    const QString binding = KeyCombinationText::accelerator(combination);
    // The accelerator is empty for any key but Escape. The desktop's shortcuts are then left alone
    // and the returned text is empty.
    if (binding.isEmpty())
        return {};
    const MediaKeysShortcut::Result result = m_backend->ensureShortcut(
        {QStringLiteral("lumbra-reset-previews"), tr("Reset Lumbra previews"), QString(), binding}, program,
        arguments);
    // Added, Updated and Unchanged all leave the shortcut in place, so the user reads the same
    // sentence for each. The other outcomes differ only in the reason given.
    switch (result.outcome) {
    case MediaKeysShortcut::Outcome::Added:
    case MediaKeysShortcut::Outcome::Updated:
    case MediaKeysShortcut::Outcome::Unchanged:
        return tr("%1 works from any app as a GNOME shortcut.").arg(KeyCombinationText::keys(combination));
    case MediaKeysShortcut::Outcome::Taken:
        return onlyInOwnWindows(combination, tr("GNOME's “%1” has it.").arg(result.holder));
    case MediaKeysShortcut::Outcome::NoSchema:
        return onlyInOwnWindows(combination, tr("GNOME's shortcut settings are missing."));
    // Leaves the switch for the general failure text below, which also gives the function a return
    // value after the switch.
    case MediaKeysShortcut::Outcome::NotSaved:
        break;
    }
    return onlyInOwnWindows(combination, tr("GNOME's shortcuts could not be changed."));
}

} // namespace lumbra
