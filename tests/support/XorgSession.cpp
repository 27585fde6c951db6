/*
 * Applies the shared session helpers to the Xorg session by passing its own variable names.
 */
#include "XorgSession.h"

#include "X11Session.h"

namespace lumbra::test {

QString useXorgSession()
{
    return useDisplayOfSession("LUMBRA_XORG_SESSION_DIR");
}

bool xorgSessionRequired()
{
    return sessionRequired("LUMBRA_REQUIRE_XORG");
}

} // namespace lumbra::test
