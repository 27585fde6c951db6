#include "manager/EmergencyHotKey.h"
#include "platform/BackendChoice.h"
#include "platform/PlatformFactory.h"

#include "SwaySession.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

// Sway is asked for real: it answers with its version, and the session is chosen for sway.
TEST(SwayBackendChoice, AsksSwayItselfAndChoosesIt)
{
    LUMBRA_REQUIRE_SWAY_SESSION();
    const BackendChoice::SessionFacts facts = BackendChoice::gatherFacts();
    ASSERT_TRUE(facts.sway.has_value());
    EXPECT_EQ(facts.sway->text, QStringLiteral("1.10.1"));
    EXPECT_EQ(BackendChoice::decide(facts), Backend::Sway);
}

// The backend as the program makes it: its words, and the reset combination bound in sway, whose
// configuration here binds nothing to it.
TEST(SwayBackendChoice, TheBackendSaysWhatSwayIgnoresAndBindsTheResetCombination)
{
    LUMBRA_REQUIRE_SWAY_SESSION();
    const BackendChoice::SessionFacts facts = BackendChoice::gatherFacts();
    PlatformFactory platform(Backend::Sway, BackendSetup{BackendChoice::desktopName(facts),
                                                         {},
                                                         facts.swaySocket,
                                                         facts.sway ? facts.sway->text : QString()});
    platform.registerResetShortcut(EmergencyHotKey::standardCombination, QStringLiteral("/usr/bin/lumbra"),
                                   {QStringLiteral("--reset-previews")});
    const BackendDescription description = platform.description();
    EXPECT_EQ(description.name, QStringLiteral("sway (Wayland)"));
    EXPECT_TRUE(description.ignoresIdentity);
    EXPECT_EQ(description.limits, QStringLiteral("sway names the displays itself and ignores their vendor, "
                                                 "product, serial, size and colours."));
    EXPECT_EQ(description.resetShortcut,
              QStringLiteral("Ctrl+Alt+Super+Esc works from any app as a sway key binding of this session."));
    EXPECT_NE(platform.makeDisplayQueryService()->onlineDisplays(), std::nullopt);
}

} // namespace
} // namespace lumbra
