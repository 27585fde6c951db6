/*
 * Runs the choice of a backend over tables of session facts. The first table hands ready-made
 * facts, with or without a forced backend, straight to decide(). The sway tests first pass the
 * facts to askSway(), which completes them in place from a fake connection, so it has to come
 * before decide() or the choice would be made without sway's version. The last test takes the
 * desktop's name from the same facts.
 */
#include "platform/BackendChoice.h"

#include "FakeSwayIpc.h"

#include <ostream>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

struct ChoiceCase {
    const char* name;
    BackendChoice::SessionFacts facts;
    // Empty leaves the choice to the facts. A value wins even over facts that speak against it:
    // ForcedX11WithoutDisplay gives default facts without any display and still expects X11.
    std::optional<Backend> forced;
    Backend expected;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// ChoiceCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* out)
{
    *out << c.name;
}

using Facts = BackendChoice::SessionFacts;

// The fields: session type, Wayland display, X display, desktop, virtual screen cast; no sway.
Facts facts(const char* type, const char* wayland, const char* x11, const char* desktop, bool screenCast)
{
    // The sway fields keep their defaults, so facts from here describe a session whose sway was
    // never asked. That is why the "Sway" case of the first table expects Unsupported.
    Facts f;
    f.sessionType = QString::fromLatin1(type);
    f.waylandDisplay = QString::fromLatin1(wayland);
    f.x11Display = QString::fromLatin1(x11);
    f.currentDesktop = QString::fromLatin1(desktop);
    f.virtualScreenCast = screenCast;
    return f;
}

class BackendChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(BackendChoiceTest, PicksTheBackendTheSessionCallsFor)
{
    EXPECT_EQ(BackendChoice::decide(GetParam().facts, GetParam().forced), GetParam().expected);
}

// The names become parts of test names, where GoogleTest takes letters, digits and underscores and
// wants no duplicates. To see how the facts rank, take the type "tty": with "wayland-0" and a
// screen cast it gives Gnome, with ":0" alone X11, and with neither display None. The type "x11"
// outranks a Wayland socket, and a display of one space counts as none.
INSTANTIATE_TEST_SUITE_P(
    Sessions, BackendChoiceTest,
    ::testing::Values(
        ChoiceCase{"GnomeOnWayland", facts("wayland", "wayland-0", ":0", "GNOME", true), {}, Backend::Gnome},
        ChoiceCase{
            "GnomeWithoutXWayland", facts("wayland", "wayland-0", "", "GNOME", true), {}, Backend::Gnome},
        ChoiceCase{
            "UbuntuGnome", facts("wayland", "wayland-0", ":0", "ubuntu:GNOME", true), {}, Backend::Gnome},
        // An older mutter, or a compositor of another make: its XWayland monitors would reach no one.
        ChoiceCase{"WaylandWithoutVirtualScreenCast",
                   facts("wayland", "wayland-0", ":0", "GNOME", false),
                   {},
                   Backend::Unsupported},
        ChoiceCase{
            "PlasmaOnWayland", facts("wayland", "wayland-0", ":1", "KDE", false), {}, Backend::Unsupported},
        ChoiceCase{"Sway", facts("wayland", "wayland-1", ":0", "sway", false), {}, Backend::Unsupported},
        ChoiceCase{"WaylandWithoutAnyDisplay", facts("wayland", "", "", "", false), {}, Backend::Unsupported},
        // Started by hand without a session type: the Wayland socket tells.
        ChoiceCase{
            "UntypedWithWaylandSocket", facts("", "wayland-0", ":0", "", false), {}, Backend::Unsupported},
        ChoiceCase{"TtyWithWaylandSocket", facts("tty", "wayland-0", ":0", "", true), {}, Backend::Gnome},
        ChoiceCase{"X11Session", facts("x11", "", ":0", "GNOME", false), {}, Backend::X11},
        // A nested compositor's socket does not make an X11 session a Wayland one.
        ChoiceCase{
            "X11SessionWithNestedCompositor", facts("x11", "wayland-9", ":0", "KDE", true), {}, Backend::X11},
        ChoiceCase{"StartxOnATty", facts("tty", "", ":0", "", false), {}, Backend::X11},
        ChoiceCase{"UntypedX", facts("", "", ":99", "", false), {}, Backend::X11},
        ChoiceCase{"CaseAndSpaceOfTheType", facts(" Wayland ", "", "", "", true), {}, Backend::Gnome},
        ChoiceCase{"NoDisplay", facts("tty", "", "", "", false), {}, Backend::None},
        ChoiceCase{"BlankDisplay", facts("", " ", " ", "", false), {}, Backend::None},
        ChoiceCase{"ForcedX11OnGnome", facts("wayland", "wayland-0", ":0", "GNOME", true), Backend::X11,
                   Backend::X11},
        ChoiceCase{"ForcedGnomeOnX11", facts("x11", "", ":0", "GNOME", false), Backend::Gnome,
                   Backend::Gnome},
        ChoiceCase{"ForcedX11WithoutDisplay", Facts{}, Backend::X11, Backend::X11}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// One row of the loop below, not a GoogleTest parameter, so the name is free text that appears in
// failure messages.
struct SwayCase {
    const char* name;
    Facts facts;
    /// What get_version answers; null: the socket cannot be reached.
    const char* version;
    Backend expected;
    /// Whether the socket is asked at all.
    bool asked;
};

// The screen cast is off in all of these, so Gnome cannot be the answer: a Wayland session ends as
// Sway or Unsupported. Both displays are set even for the type "x11", which leaves the session
// type and the socket to decide.
Facts swayFacts(const char* type, const char* desktop, const char* socket)
{
    Facts f = facts(type, "wayland-1", ":0", desktop, false);
    f.swaySocket = QString::fromLatin1(socket);
    return f;
}

TEST(BackendChoiceSway, TakesSwayFromOneThatAnswersWith18OrLaterAndOnlyWhereTheSessionHasItsSocket)
{
    // Minor versions compare as numbers: 10 is later than 8, although "1.10" sorts before "1.8" as
    // text.
    const char* const v110 = R"({"human_readable": "1.10.1", "major": 1, "minor": 10, "patch": 1})";
    const char* const v18 = R"({"human_readable": "1.8", "major": 1, "minor": 8, "patch": 0})";
    const char* const v17 = R"({"human_readable": "1.7", "major": 1, "minor": 7, "patch": 0})";
    // Minor 0 is below 8, so a test of the minor number alone would refuse this one; the major
    // number has to count first. The reply also lacks human_readable, which must not spoil the
    // reading.
    const char* const v2 = R"({"major": 2, "minor": 0, "patch": 0})";
    const char* const sock = "/run/user/1000/sway-ipc.1000.42.sock";
    const SwayCase cases[] = {
        {"sway 1.10", swayFacts("wayland", "sway", sock), v110, Backend::Sway, true},
        {"sway 1.8, the first that unplugs", swayFacts("wayland", "sway", sock), v18, Backend::Sway, true},
        {"a later major version", swayFacts("wayland", "sway", sock), v2, Backend::Sway, true},
        {"sway 1.7 cannot remove an output", swayFacts("wayland", "sway", sock), v17, Backend::Unsupported,
         true},
        {"a socket without the desktop's word", swayFacts("wayland", "", sock), v110, Backend::Sway, true},
        {"an untyped session with its socket", swayFacts("", "sway", sock), v110, Backend::Sway, true},
        {"the socket does not answer", swayFacts("wayland", "sway", sock), nullptr, Backend::Unsupported,
         true},
        {"an answer that is no version", swayFacts("wayland", "sway", sock), R"({"major": "one"})",
         Backend::Unsupported, true},
        {"the desktop says sway but there is no socket", swayFacts("wayland", "sway", ""), v110,
         Backend::Unsupported, false},
        {"an X11 session with a nested sway's socket", swayFacts("x11", "sway", sock), v110, Backend::X11,
         false},
    };
    for (const SwayCase& c : cases) {
        // A copy, because askSway() writes its findings into the facts, while the case's own
        // socket is compared further down.
        Facts f = c.facts;
        QString connectedTo;
        bool connected = false;
        // Connecting is left to this function, so the test sees whether and where askSway() would
        // connect. A null pointer stands for a socket that cannot be reached; it leaves the
        // session Unsupported, as a malformed reply does.
        BackendChoice::askSway(f, [&](const QString& socket) -> std::unique_ptr<SwayIpc> {
            connected = true;
            connectedTo = socket;
            if (!c.version)
                return nullptr;
            auto ipc = std::make_unique<FakeSwayIpc>();
            ipc->replies[SwayMessage::GetVersion] = c.version;
            return ipc;
        });
        EXPECT_EQ(connected, c.asked) << c.name;
        // Compared only after a call: the X11 case has a socket in its facts that is never handed
        // over, so connectedTo stays empty there and would differ.
        if (c.asked) {
            EXPECT_EQ(connectedTo, c.facts.swaySocket) << c.name;
        }
        EXPECT_EQ(BackendChoice::decide(f), c.expected) << c.name;
    }
}

TEST(BackendChoiceSway, TheVersionSwayGaveIsKeptForTheWordsOfTheRefusal)
{
    Facts f = swayFacts("wayland", "sway", "/tmp/sway.sock");
    BackendChoice::askSway(f, [](const QString&) -> std::unique_ptr<SwayIpc> {
        auto ipc = std::make_unique<FakeSwayIpc>();
        ipc->replies[SwayMessage::GetVersion] = R"({"human_readable": "1.7", "major": 1, "minor": 7})";
        return ipc;
    });
    // A version that is too old is still stored, so "asked and refused" can be told from "no
    // answer", which a null connection gives. The ASSERT guards the dereferences below. The reply
    // has no patch number and is read all the same.
    ASSERT_TRUE(f.sway.has_value());
    EXPECT_EQ(f.sway->text, QStringLiteral("1.7"));
    EXPECT_FALSE(f.sway->canUnplug());
}

TEST(BackendChoiceDesktop, IsTheFirstNameTheSessionGives)
{
    // The name ends at the first colon and keeps its case. An empty desktop gives an empty name;
    // QString compares null and empty as equal, so the last check accepts either.
    const auto on = [](const char* desktop) {
        Facts facts;
        facts.currentDesktop = QString::fromLatin1(desktop);
        return BackendChoice::desktopName(facts);
    };
    EXPECT_EQ(on("KDE"), QStringLiteral("KDE"));
    EXPECT_EQ(on("ubuntu:GNOME"), QStringLiteral("ubuntu"));
    EXPECT_EQ(on(""), QString());
}

} // namespace
} // namespace lumbra
