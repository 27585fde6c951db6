#pragma once

#include "platform/BackendDescription.h"
#include "platform/CaptureService.h"
#include "platform/DisplayQueryService.h"
#include "platform/VirtualDisplayService.h"

#include <memory>

#include <QCoreApplication>
#include <QKeyCombination>
#include <QString>
#include <QStringList>

namespace lumbra {

/// What a backend is made from, as the program was started.
struct BackendSetup {
    /// The desktop's name for the user (see BackendChoice::desktopName); may be empty.
    QString desktopName;
    /// Where the GNOME backend's module is; empty for the one installed with the program.
    QString gnomeModule;
    /// Sway's IPC socket, when the session has one (see BackendChoice::SessionFacts::swaySocket).
    QString swaySocket;
    /// The version the session's sway gave (see BackendChoice::SessionFacts::sway); empty when
    /// none answered.
    QString swayVersion;
};

/// The services of one backend and what the user is told about it. PlatformFactory holds exactly
/// one, chosen at start; a backend that cannot serve is replaced by an UnavailableBackend that says
/// why, so no caller asks again which backend runs.
class BackendServices {
    // The words are the factory's, where the catalogue keeps them.
    Q_DECLARE_TR_FUNCTIONS(PlatformFactory)

public:
    virtual ~BackendServices() = default;

    /// The backend in words, without the reset shortcut's line.
    virtual BackendDescription describe() const = 0;
    /// Refuses every display, with the reason, when the backend cannot make any.
    virtual std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService() = 0;
    /// Knows no display when the backend cannot be asked.
    virtual std::unique_ptr<DisplayQueryService> makeDisplayQueryService() = 0;
    /// Finds nothing to capture when the backend cannot capture.
    virtual std::unique_ptr<CaptureService> makeCaptureService() = 0;
    /// Asks the desktop to run \a program with \a arguments on \a combination from any app where
    /// the program's own key grab hears it only in its windows; says how that went, or nothing
    /// when the key grab hears it everywhere.
    virtual QString registerResetShortcut(QKeyCombination combination, const QString& program,
                                          const QStringList& arguments);

protected:
    /// "Ctrl+Alt+Super+Esc works only in Lumbra's windows:" followed by \a why.
    static QString onlyInOwnWindows(QKeyCombination combination, const QString& why);
};

} // namespace lumbra
