/*
 * Finds the GNOME module, resolves its one entry function and wraps the object that function
 * returns in a unique_ptr.
 */
#include "platform/GnomeModuleLoader.h"

#include "platform/gnome/GnomeBackend.h"

#include <QCoreApplication>
#include <QLibrary>

namespace lumbra {

QString GnomeModuleLoader::installedPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" LUMBRA_GNOME_MODULE_FROM_PROGRAM);
}

Result<std::unique_ptr<GnomeBackend>> GnomeModuleLoader::load(const QString& path)
{
    using Loaded = Result<std::unique_ptr<GnomeBackend>>;
    // Never unloaded: the library object only names it.
    QLibrary module(path);
    // Resolving loads the library first if needed, so a null entry covers both a file that cannot
    // be loaded and a missing symbol; errorString() tells which.
    const auto entry = reinterpret_cast<GnomeBackendEntry>(module.resolve(gnomeBackendEntryName));
    if (!entry)
        return Loaded::failed(module.errorString());
    return Loaded::done(std::unique_ptr<GnomeBackend>(entry()));
}

} // namespace lumbra
