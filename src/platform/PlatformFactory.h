#pragma once

#include "platform/Backend.h"
#include "platform/BackendDescription.h"
#include "platform/BackendServices.h"
#include "platform/CaptureService.h"
#include "platform/DisplayQueryService.h"
#include "platform/GlobalHotKeyService.h"
#include "platform/InstanceClaim.h"
#include "platform/PointerButtons.h"
#include "platform/VirtualDisplayService.h"
#include "platform/WakeNotifier.h"
#include "platform/WindowHints.h"

#include <cstdint>
#include <memory>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace lumbra {

class BackendServices;

/// The one place that knows the backends: made once from the chosen backend, it takes that
/// backend's services from a table (BackendServices: X11, GNOME, or an UnavailableBackend that says
/// why none serves), makes them, and says in words what the backend is and cannot do. A service
/// that its backend cannot give is served by one that refuses, finds nothing or does nothing, so
/// callers meet the lack as they would any refusal.
///
/// The program's own windows are X11 windows wherever there is an X display (XWayland included),
/// so the hot keys, pointer buttons and window hints come from X11 whatever the backend.
class PlatformFactory final {
    Q_DECLARE_TR_FUNCTIONS(PlatformFactory)

public:
    /// The services of \a backend; \a desktopName is the desktop's name for the user (see
    /// BackendChoice::desktopName). The GNOME backend comes from the module at \a gnomeModule, by
    /// default the one installed with the program. Create it once the application object exists.
    explicit PlatformFactory(Backend backend, QString desktopName = QString(),
                             const QString& gnomeModule = QString());
    /// The services of \a backend, made from \a setup.
    PlatformFactory(Backend backend, const BackendSetup& setup);
    ~PlatformFactory();

    PlatformFactory(const PlatformFactory&) = delete;
    PlatformFactory& operator=(const PlatformFactory&) = delete;

    Backend backend() const { return m_backend; }
    /// What the main window tells of the backend.
    BackendDescription description() const;

    /// Where the program's own key grab hears the reset combination only while one of its windows
    /// has the focus (GNOME), asks the desktop to run \a program with \a arguments on
    /// \a combination from any app, unless a shortcut of the user's holds the combination. How that went is
    /// part of description() from then on.
    void registerResetShortcut(QKeyCombination combination, const QString& program,
                               const QStringList& arguments);

    /// Refuses every display when the backend cannot make any, with the reason.
    std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService();
    /// Knows no display and answers every question with nothing when the backend cannot be asked.
    std::unique_ptr<DisplayQueryService> makeDisplayQueryService();
    /// Finds nothing to capture, and its streams fail to start, when the backend cannot capture.
    std::unique_ptr<CaptureService> makeCaptureService();
    /// From the system and session buses, reached at the first observation; a bus that cannot be
    /// reached gives no notices.
    std::unique_ptr<WakeNotifier> makeWakeNotifier();
    /// Registers nothing without an X display. Create it on the main thread.
    std::unique_ptr<GlobalHotKeyService> makeGlobalHotKeyService();
    /// The toolkit's own record of the buttons without an X display.
    std::unique_ptr<PointerButtons> makePointerButtons();
    /// Null when the windows are not shown through X11, and the toolkit's own behaviour stands.
    std::unique_ptr<WindowHints> makeWindowHints();

    /// What decides the running instance: the X server of $DISPLAY when it answers, otherwise the
    /// session bus; null when neither can be reached. Needs no backend, so it can be had before
    /// one is chosen, and no application object.
    static std::unique_ptr<InstanceClaim> makeInstanceClaim();
    /// A connection to the X server in $DISPLAY, open while the returned object lives; null when the
    /// server takes none. A build without X11 cannot tell and gives a stand-in. Needs no application
    /// object.
    static std::shared_ptr<void> holdXDisplay();

private:
    const Backend m_backend;
    const std::unique_ptr<BackendServices> m_services;
    QString m_resetShortcut;
};

} // namespace lumbra
