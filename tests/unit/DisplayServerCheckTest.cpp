/*
 * Checks the messages for a session in which no window could be opened on an X display. problem()
 * is given the environment's values and the arguments, and unanswered() a function that asks the
 * server; both return no value when nothing stands in the way. All of it is passed in, so the
 * tests need no real display and leave the process's environment alone. The messages are compared
 * word for word, so a change of wording has to be made here too.
 */
#include "app/DisplayServerCheck.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

TEST(DisplayServerCheck, WindowsNeedAnXDisplayOrAPlatformOfTheUsersChoice)
{
    const QString noX = QStringLiteral("Lumbra needs an X display, and DISPLAY is not set.");
    const QString waylandOnly = QStringLiteral(
        "Lumbra needs an X display (XWayland on this Wayland desktop), and DISPLAY is not set.");
    struct Case {
        QByteArray display, wayland, platform;
        QStringList arguments;
        std::optional<QString> problem;
    };
    // Values of blanks alone count as unset. An argument list counts as a choice of platform only
    // if it has -platform; the program's own options, such as --list, leave the problem as it is.
    const Case cases[] = {
        {"", "", "", {}, noX},
        {" ", "\t", "", {}, noX},
        {"", "", "", {"lumbra", "--list"}, noX},
        // A Wayland session without XWayland: Qt would find no platform for X11 windows.
        {"", "wayland-0", "", {}, waylandOnly},
        {"", "/run/user/1000/wayland-0", "", {"lumbra", "--add", "Studio", "1280x720"}, waylandOnly},
        {":0", "", "", {}, std::nullopt},
        {":0", "wayland-0", "", {}, std::nullopt},
        {"", "", "offscreen", {}, std::nullopt},
        {"", "wayland-0", "wayland", {}, std::nullopt},
        {"", "", "", {"lumbra", "-platform", "offscreen"}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Labels a failure with the inputs, since the same expectation runs for each row.
        SCOPED_TRACE(c.display.toStdString() + "|" + c.wayland.toStdString() + "|" +
                     c.platform.toStdString() + "|" + c.arguments.join(u' ').toStdString());
        EXPECT_EQ(DisplayServerCheck::problem(c.display, c.wayland, c.platform, c.arguments), c.problem);
    }
}

// Sway's XWayland is there unless its configuration turns it off: where it runs none, the words say so.
TEST(DisplayServerCheck, ASwaySessionWithoutXWaylandIsToldWhatTurnsItOn)
{
    const QString noXWayland = QStringLiteral("Lumbra needs an X display, and this sway session runs no "
                                              "XWayland (DISPLAY is not set): sway runs it "
                                              "unless its configuration says “xwayland disable”.");
    const QByteArray sway = "/run/user/1000/sway-ipc.1000.42.sock";
    EXPECT_EQ(DisplayServerCheck::problem("", "wayland-1", "", {}, sway), noXWayland);
    // The socket alone decides nothing: with DISPLAY set there is no problem, and without a
    // Wayland display the plain message is given.
    EXPECT_EQ(DisplayServerCheck::problem(":0", "wayland-1", "", {}, sway), std::nullopt);
    EXPECT_EQ(DisplayServerCheck::problem("", "", "", {}, sway),
              QStringLiteral("Lumbra needs an X display, and DISPLAY is not set."));
}

// Only Qt's X11 platform on $DISPLAY needs the server to answer; the server is asked only then.
TEST(DisplayServerCheck, AnXDisplayThatDoesNotAnswerIsToldByItsName)
{
    struct Case {
        QByteArray display, platform;
        QStringList arguments;
        bool answers;
        bool asked;
        std::optional<QString> problem;
    };
    const QString silent =
        QStringLiteral("Lumbra needs an X display, and the one in DISPLAY (:97) does not answer.");
    // The platform name is trimmed before it is compared. An empty DISPLAY is still asked about,
    // and the message then says that it is not set instead of naming it. An empty platform is not
    // taken to be xcb.
    const Case cases[] = {
        {":97", "xcb", {}, false, true, silent},
        {":97", " xcb ", {"lumbra", "--add", "Studio", "1280x720"}, false, true, silent},
        {"", "xcb", {}, false, true, QStringLiteral("Lumbra needs an X display, and DISPLAY is not set.")},
        {":0", "xcb", {}, true, true, std::nullopt},
        // Qt looks elsewhere, or the user says where.
        {":97", "offscreen", {}, false, false, std::nullopt},
        {":97", "", {}, false, false, std::nullopt},
        {":97", "xcb", {"lumbra", "-display", ":0"}, false, false, std::nullopt},
        {":97", "xcb", {"lumbra", "-platform", "offscreen"}, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.toStdString() + "|" + c.platform.toStdString() + "|" +
                     c.arguments.join(u' ').toStdString());
        // Records whether the function was called, so that a case with no problem also shows
        // whether the server was left alone.
        bool asked = false;
        const auto answers = [&] {
            asked = true;
            return c.answers;
        };
        EXPECT_EQ(DisplayServerCheck::unanswered(c.display, c.platform, c.arguments, answers), c.problem);
        EXPECT_EQ(asked, c.asked);
    }
}

} // namespace
} // namespace lumbra
