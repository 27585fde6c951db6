/*
 * Binds the shared env-file loader and the required-session check to the GNOME session's
 * variables.
 */
#include "GnomeSession.h"

#include "SessionEnvFile.h"
#include "X11Session.h"

#include <QProcess>

namespace lumbra::test {

QString useGnomeSession()
{
    return useSessionEnvFile("LUMBRA_GNOME_SESSION_DIR");
}

bool gnomeSessionRequired()
{
    return sessionRequired("LUMBRA_REQUIRE_GNOME");
}

} // namespace lumbra::test
