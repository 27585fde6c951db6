#include "platform/BackendChoice.h"

#include "GnomeSession.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

// The compositor is asked for real: its screen-cast sessions tell that they can make virtual
// monitors, and the session is chosen for GNOME.
TEST(BackendChoiceOnGnome, FindsTheVirtualScreenCastAndChoosesGnome)
{
    LUMBRA_REQUIRE_GNOME_SESSION();
    const BackendChoice::SessionFacts facts = BackendChoice::gatherFacts();
    EXPECT_EQ(facts.sessionType, QStringLiteral("wayland"));
    EXPECT_FALSE(facts.waylandDisplay.isEmpty());
    EXPECT_TRUE(facts.virtualScreenCast);
    EXPECT_EQ(BackendChoice::decide(facts), Backend::Gnome);
    // A second look finds the same: the first left no session in the way.
    EXPECT_TRUE(BackendChoice::gatherFacts().virtualScreenCast);
}

} // namespace
} // namespace lumbra

// The bus connections want an application object.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
