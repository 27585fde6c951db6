/*
 * Checks how the facts of a desktop session lead to a backend, and how a desktop name is read out
 * of the same facts. A table of made-up sessions runs through one parameterized test, which passes
 * the facts and an optional forced backend to the decision and compares the answer. The facts are
 * plain values, so the result does not depend on the session the tests run in. Together the rows
 * fix a precedence: a forced backend beats the facts, a session type of x11 beats a Wayland
 * socket, and with no telling type the Wayland display beats the X display.
 */
#include "platform/BackendChoice.h"

#include <ostream>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

// The name also becomes the last part of the test's name, so it must be unique in the table and
// hold nothing but letters, digits and underscores.
struct ChoiceCase {
    const char* name;
    BackendChoice::SessionFacts facts;
    std::optional<Backend> forced;
    Backend expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ChoiceCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* out)
{
    *out << c.name;
}

using Facts = BackendChoice::SessionFacts;

class BackendChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(BackendChoiceTest, PicksTheBackendTheSessionCallsFor)
{
    EXPECT_EQ(BackendChoice::decide(GetParam().facts, GetParam().forced), GetParam().expected);
}

// The fields: session type, Wayland display, X display, desktop, virtual screen cast.
INSTANTIATE_TEST_SUITE_P(
    Sessions, BackendChoiceTest,
    ::testing::Values(
        ChoiceCase{"GnomeOnWayland", Facts{"wayland", "wayland-0", ":0", "GNOME", true}, {}, Backend::Gnome},
        ChoiceCase{
            "GnomeWithoutXWayland", Facts{"wayland", "wayland-0", "", "GNOME", true}, {}, Backend::Gnome},
        ChoiceCase{
            "UbuntuGnome", Facts{"wayland", "wayland-0", ":0", "ubuntu:GNOME", true}, {}, Backend::Gnome},
        // An older mutter, or a compositor of another make: its XWayland monitors would reach no one.
        ChoiceCase{"WaylandWithoutVirtualScreenCast",
                   Facts{"wayland", "wayland-0", ":0", "GNOME", false},
                   {},
                   Backend::Unsupported},
        ChoiceCase{
            "PlasmaOnWayland", Facts{"wayland", "wayland-0", ":1", "KDE", false}, {}, Backend::Unsupported},
        ChoiceCase{"Sway", Facts{"wayland", "wayland-1", ":0", "sway", false}, {}, Backend::Unsupported},
        ChoiceCase{"WaylandWithoutAnyDisplay", Facts{"wayland", "", "", "", false}, {}, Backend::Unsupported},
        // Started by hand without a session type: the Wayland socket tells.
        ChoiceCase{
            "UntypedWithWaylandSocket", Facts{"", "wayland-0", ":0", "", false}, {}, Backend::Unsupported},
        ChoiceCase{"TtyWithWaylandSocket", Facts{"tty", "wayland-0", ":0", "", true}, {}, Backend::Gnome},
        ChoiceCase{"X11Session", Facts{"x11", "", ":0", "GNOME", false}, {}, Backend::X11},
        // A nested compositor's socket does not make an X11 session a Wayland one.
        ChoiceCase{
            "X11SessionWithNestedCompositor", Facts{"x11", "wayland-9", ":0", "KDE", true}, {}, Backend::X11},
        ChoiceCase{"StartxOnATty", Facts{"tty", "", ":0", "", false}, {}, Backend::X11},
        ChoiceCase{"UntypedX", Facts{"", "", ":99", "", false}, {}, Backend::X11},
        ChoiceCase{"CaseAndSpaceOfTheType", Facts{" Wayland ", "", "", "", true}, {}, Backend::Gnome},
        ChoiceCase{"NoDisplay", Facts{"tty", "", "", "", false}, {}, Backend::None},
        ChoiceCase{"BlankDisplay", Facts{"", " ", " ", "", false}, {}, Backend::None},
        ChoiceCase{"ForcedX11OnGnome", Facts{"wayland", "wayland-0", ":0", "GNOME", true}, Backend::X11,
                   Backend::X11},
        ChoiceCase{"ForcedGnomeOnX11", Facts{"x11", "", ":0", "GNOME", false}, Backend::Gnome,
                   Backend::Gnome},
        ChoiceCase{"ForcedX11WithoutDisplay", Facts{}, Backend::X11, Backend::X11}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(BackendChoiceDesktop, IsTheFirstNameTheSessionGives)
{
    const auto on = [](const char* desktop) {
        // The other facts keep their defaults, so the answer rests on currentDesktop alone.
        Facts facts;
        facts.currentDesktop = QString::fromLatin1(desktop);
        return BackendChoice::desktopName(facts);
    };
    EXPECT_EQ(on("KDE"), QStringLiteral("KDE"));
    EXPECT_EQ(on("ubuntu:GNOME"), QStringLiteral("ubuntu"));
    // Qt compares a null and an empty string as equal, so either one passes here.
    EXPECT_EQ(on(""), QString());
}

} // namespace
} // namespace lumbra
