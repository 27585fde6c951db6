#pragma once

#include "model/Result.h"

#include <memory>

#include <QString>

namespace lumbra {

class GnomeBackend;

/// Loads the module that holds the GNOME backend and makes the backend. The module stays loaded
/// for the rest of the process, since the services it makes carry its code.
class GnomeModuleLoader final {
public:
    GnomeModuleLoader() = delete;

    /// Where the module is installed beside the program; needs the application object.
    static QString installedPath();
    /// The backend from the module at \a path, or why not: the module cannot be loaded or is not
    /// the one this program expects.
    static Result<std::unique_ptr<GnomeBackend>> load(const QString& path);
};

} // namespace lumbra
