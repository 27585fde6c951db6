/*
 * Resolves one entry function in a shared library at run time and gives the caller ownership of
 * the object it returns.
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

std::unique_ptr<GnomeBackend> GnomeModuleLoader::load(const QString& path, QString* problem)
{
    // Never unloaded: the library object only names it.
    QLibrary module(path);
    const auto entry = reinterpret_cast<GnomeBackendEntry>(module.resolve(gnomeBackendEntryName));
    // resolve() loads the library first when needed, so a missing file and a missing symbol both
    // end here.
    if (!entry) {
        if (problem)
            *problem = module.errorString();
        return nullptr;
    }
    return std::unique_ptr<GnomeBackend>(entry());
}

} // namespace lumbra
