// The entry of the module that holds the GNOME backend; see GnomeModuleLoader.
#include "platform/gnome/GnomeSessionBackend.h"

extern "C" __attribute__((visibility("default"))) lumbra::GnomeBackend* lumbra_gnome_backend_v1()
{
    return new lumbra::GnomeSessionBackend();
}

// The name the loader asks for is the one defined here.
static_assert(sizeof(lumbra::gnomeBackendEntryName) == sizeof("lumbra_gnome_backend_v1"));
