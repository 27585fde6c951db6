/*
 * Binds the shared env-file loader and the required-session check to sway's variables.
 */
#include "SwaySession.h"

#include "SessionEnvFile.h"
#include "X11Session.h"

namespace lumbra::test {

QString useSwaySession()
{
    return useSessionEnvFile("LUMBRA_SWAY_SESSION_DIR");
}

bool swaySessionRequired()
{
    return sessionRequired("LUMBRA_REQUIRE_SWAY");
}

} // namespace lumbra::test
