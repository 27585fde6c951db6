/*
 * Connects to sway's IPC socket and serves displays, queries, capture and the reset shortcut from
 * that one session. make() decides first: without an answer, or with a sway that cannot unplug, it
 * hands back an UnavailableBackend, so an object it builds here holds a connected session with a
 * fitting version. Services come from that shared session, and display and query services that it
 * cannot supply are replaced by refusing ones.
 */
#include "platform/SwayBackendServices.h"

#include "model/ShownText.h"
#include "platform/KeyCombinationText.h"
#include "platform/UnavailableBackend.h"
#include "platform/UnavailableServices.h"
#include "platform/sway/SwaySessionBackend.h"

namespace lumbra {

namespace {

// Shared by the refusal in make() and by describe(), so the user reads the same backend name
// whether or not the socket answered.
BackendDescription named()
{
    BackendDescription description;
    description.name = BackendServices::tr("sway (Wayland)");
    return description;
}

} // namespace

std::unique_ptr<BackendServices> SwayBackendServices::make(const BackendSetup& setup)
{
    std::unique_ptr<SwaySessionBackend> backend = SwaySessionBackend::connect(setup.swaySocket);
    if (!backend) {
        // The description explains the missing displays, while the third argument is kept for
        // registerResetShortcut(), which then tells why the shortcut is not desktop-wide.
        BackendDescription description = named();
        description.limits = tr("sway's IPC socket does not answer, so no virtual displays can be made.");
        return std::make_unique<UnavailableBackend>(DisplayRefusal::ServiceUnreachable, description,
                                                    tr("sway's IPC socket does not answer."));
    }
    // The version is known only once connected, so this test follows the null check; the session
    // is dropped on return.
    if (!backend->version().canUnplug())
        return UnavailableBackend::oldSway(backend->version().text);
    return std::make_unique<SwayBackendServices>(std::move(backend));
}

SwayBackendServices::SwayBackendServices(std::unique_ptr<SwaySessionBackend> backend)
    : m_backend(std::move(backend))
{}

// Defaulted here, where SwaySessionBackend is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
SwayBackendServices::~SwayBackendServices() = default;

BackendDescription SwayBackendServices::describe() const
{
    BackendDescription description = named();
    description.limits = tr("sway names the displays itself and ignores their vendor, product, serial, "
                            "size and colours.");
    description.ignoresIdentity = true;
    description.placement = tr("sway puts new displays to the right of your outputs; one you move elsewhere "
                               "goes back there the next time.");
    return description;
}

std::unique_ptr<VirtualDisplayService> SwayBackendServices::makeVirtualDisplayService()
{
    // A null service becomes one that refuses each display with ServiceUnreachable, so the caller
    // need not test the pointer.
    if (auto service = m_backend->makeVirtualDisplayService())
        return service;
    return UnavailableServices::virtualDisplays(DisplayRefusal::ServiceUnreachable);
}

std::unique_ptr<DisplayQueryService> SwayBackendServices::makeDisplayQueryService()
{
    if (auto service = m_backend->makeDisplayQueryService())
        return service;
    return UnavailableServices::displayQueries();
}

std::unique_ptr<CaptureService> SwayBackendServices::makeCaptureService()
{
    return m_backend->makeCaptureService();
}

QString SwayBackendServices::registerResetShortcut(QKeyCombination combination, const QString& program,
                                                   const QStringList& arguments)
{
    // What result.holder means depends on the outcome: the competing binding for Taken, the name
    // of the mode for OtherMode.
    const SwayResetBinding::Result result = m_backend->ensureResetBinding(combination, program, arguments);
    const QString keys = KeyCombinationText::keys(combination);
    switch (result.outcome) {
    case SwayResetBinding::Outcome::Added:
        return tr("%1 works from any app as a sway key binding of this session.").arg(keys);
    case SwayResetBinding::Outcome::Taken:
        return onlyInOwnWindows(combination,
                                tr("your sway configuration binds it to “%1”.").arg(result.holder));
    case SwayResetBinding::Outcome::OtherMode:
        return onlyInOwnWindows(combination,
                                tr("sway was in its “%1” mode as Lumbra started.").arg(result.holder));
    case SwayResetBinding::Outcome::UnwritablePath:
        return onlyInOwnWindows(combination, tr("Lumbra's path cannot be written in a sway binding."));
    case SwayResetBinding::Outcome::NoName:
        return {};
    // Leaves the switch for the general sentence below, which gives no cause.
    case SwayResetBinding::Outcome::Refused:
        break;
    }
    return onlyInOwnWindows(combination, tr("sway did not take the key binding."));
}

} // namespace lumbra
