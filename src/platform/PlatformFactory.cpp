/*
 * Chooses one set of backend services when constructed and passes requests for displays, queries
 * and capture on to it. The helpers for the program's own windows, hot keys and single instance do
 * not depend on that choice: they try X11 where it is built in and otherwise fall back to
 * something else or to null. Wake notices come over D-Bus. The reset shortcut's result is kept
 * here and added to later descriptions.
 */
#include "platform/PlatformFactory.h"

#include "platform/BackendServices.h"
#include "platform/DBusInstanceClaim.h"
#include "platform/DBusWakeNotifier.h"
#include "platform/LazyWakeNotifier.h"
#include "platform/UnavailableBackend.h"
#include "platform/UnavailableServices.h"

#ifdef LUMBRA_WITH_X11
#include "platform/X11BackendServices.h"
#include "platform/x11/X11Services.h"
#endif

#ifdef LUMBRA_WITH_GNOME
#include "platform/GnomeBackendServices.h"
#endif

#ifdef LUMBRA_WITH_SWAY
#include "platform/SwayBackendServices.h"
#endif

namespace lumbra {

namespace {

// Pairs a backend with the function that makes its services. Holding a pointer means that only the
// chosen backend's function runs.
struct BackendRow {
    Backend backend;
    std::unique_ptr<BackendServices> (*make)(const BackendSetup& setup);
};

// Each backend this build has; one chosen but missing here is refused as not built.
constexpr BackendRow backendRows[] = {
#ifdef LUMBRA_WITH_X11
    {Backend::X11, &X11BackendServices::make},
#endif
#ifdef LUMBRA_WITH_GNOME
    {Backend::Gnome, &GnomeBackendServices::load},
#endif
#ifdef LUMBRA_WITH_SWAY
    {Backend::Sway, &SwayBackendServices::make},
#endif
    {Backend::Unsupported, &UnavailableBackend::unsupportedDesktop},
    {Backend::None, &UnavailableBackend::noServer},
};

// A backend whose row was left out by the build options matches nothing in the table and ends at
// notBuilt(), which is told which one was asked for.
std::unique_ptr<BackendServices> servicesOf(Backend backend, const BackendSetup& setup)
{
    for (const BackendRow& row : backendRows) {
        if (row.backend == backend)
            return row.make(setup);
    }
    return UnavailableBackend::notBuilt(backend);
}

} // namespace

// Shorthand for callers that set only the desktop name and the GNOME module; the other setup
// fields stay empty.
PlatformFactory::PlatformFactory(Backend backend, QString desktopName, const QString& gnomeModule)
    : PlatformFactory(backend, BackendSetup{std::move(desktopName), gnomeModule, {}, {}})
{}

PlatformFactory::PlatformFactory(Backend backend, const BackendSetup& setup)
    : m_backend(backend), m_services(servicesOf(backend, setup))
{}

PlatformFactory::~PlatformFactory() = default;

BackendDescription PlatformFactory::description() const
{
    BackendDescription description = m_services->describe();
    // Filled in here because the services do not keep the text. It appears only in descriptions
    // taken after registerResetShortcut() has run.
    description.resetShortcut = m_resetShortcut;
    return description;
}

void PlatformFactory::registerResetShortcut(QKeyCombination combination, const QString& program,
                                            const QStringList& arguments)
{
    m_resetShortcut = m_services->registerResetShortcut(combination, program, arguments);
}

std::unique_ptr<VirtualDisplayService> PlatformFactory::makeVirtualDisplayService()
{
    return m_services->makeVirtualDisplayService();
}

std::unique_ptr<DisplayQueryService> PlatformFactory::makeDisplayQueryService()
{
    return m_services->makeDisplayQueryService();
}

std::unique_ptr<CaptureService> PlatformFactory::makeCaptureService()
{
    return m_services->makeCaptureService();
}

std::unique_ptr<WakeNotifier> PlatformFactory::makeWakeNotifier()
{
    // The function captures nothing, so the notifier does not depend on this factory's lifetime.
    // The bus connections are asked for inside it, which puts that cost off until the first
    // observation.
    return std::make_unique<LazyWakeNotifier>([] {
        return std::make_unique<DBusWakeNotifier>(QDBusConnection::systemBus(),
                                                  QDBusConnection::sessionBus());
    });
}

// The program's own windows are X11 windows wherever there is an X display, whatever the backend.

std::unique_ptr<GlobalHotKeyService> PlatformFactory::makeGlobalHotKeyService()
{
#ifdef LUMBRA_WITH_X11
    if (auto service = X11Services::connectGlobalHotKeys())
        return service;
#endif
    // Reached when X11 is not built in as well as when the connection to it fails.
    return UnavailableServices::globalHotKeys();
}

std::unique_ptr<PointerButtons> PlatformFactory::makePointerButtons()
{
#ifdef LUMBRA_WITH_X11
    if (auto buttons = X11Services::connectPointerButtons())
        return buttons;
#endif
    return UnavailableServices::toolkitPointerButtons();
}

std::unique_ptr<WindowHints> PlatformFactory::makeWindowHints()
{
#ifdef LUMBRA_WITH_X11
    if (auto hints = X11Services::connectWindowHints())
        return hints;
#endif
    // Unlike the hot keys and pointer buttons, window hints have no substitute, so callers must
    // handle null.
    return nullptr;
}

std::unique_ptr<InstanceClaim> PlatformFactory::makeInstanceClaim()
{
#ifdef LUMBRA_WITH_X11
    // The X server first wherever there is one, XWayland included: it is per display, as the
    // program's displays are, while one session bus may serve several displays.
    if (auto claim = X11Services::connectInstanceClaim())
        return claim;
#endif
    // Reached without X11 support or when no claim could be made through the X server.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        return std::make_unique<DBusInstanceClaim>(std::move(bus));
    // Null means there is no arbiter to ask at all, which differs from a claim that answers
    // Unavailable.
    return nullptr;
}

std::shared_ptr<void> PlatformFactory::holdXDisplay()
{
#ifdef LUMBRA_WITH_X11
    // The returned pointer is an opaque hold whose type the caller never sees. The other branch
    // returns a dummy that is not null, so a build without X11 does not look like a failed
    // connection.
    return X11Services::holdDisplay();
#else
    // Cannot tell: Qt's own try decides.
    return std::make_shared<int>(0);
#endif
}

} // namespace lumbra
