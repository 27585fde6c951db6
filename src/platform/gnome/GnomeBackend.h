#pragma once

#include "platform/CaptureService.h"
#include "platform/DisplayQueryService.h"
#include "platform/VirtualDisplayService.h"
#include "platform/gsettings/MediaKeysShortcut.h"

#include <memory>

#include <QString>
#include <QStringList>

namespace lumbra {

/// The GNOME backend as the rest of the program sees it. It lives in a module of its own, which
/// GnomeModuleLoader loads only where the backend runs, so that GLib's and PipeWire's libraries
/// cost no other start anything.
class GnomeBackend {
public:
    virtual ~GnomeBackend() = default;

    /// Whether the session's compositor offers its screen cast; without it the services are null,
    /// but for a capture service that says why where the bus refused this process the screen cast.
    virtual bool hasScreenCast() const = 0;
    virtual std::unique_ptr<VirtualDisplayService> makeVirtualDisplayService() = 0;
    virtual std::unique_ptr<DisplayQueryService> makeDisplayQueryService() = 0;
    virtual std::unique_ptr<CaptureService> makeCaptureService() = 0;
    /// Lists the desktop shortcut \a wanted, whose command runs \a program with \a arguments (see
    /// MediaKeysShortcut::ensure; the command line is made here).
    virtual MediaKeysShortcut::Result ensureShortcut(MediaKeysShortcut::Wanted wanted, const QString& program,
                                                     const QStringList& arguments) = 0;
};

/// The name of the module's one entry, a GnomeBackendEntry; the number changes with GnomeBackend.
inline constexpr char gnomeBackendEntryName[] = "lumbra_gnome_backend_v1";
/// Makes a backend, connected to the session bus; the caller owns it.
using GnomeBackendEntry = GnomeBackend* (*)();

} // namespace lumbra
