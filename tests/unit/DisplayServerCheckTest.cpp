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
        SCOPED_TRACE(c.display.toStdString() + "|" + c.wayland.toStdString() + "|" +
                     c.platform.toStdString() + "|" + c.arguments.join(u' ').toStdString());
        EXPECT_EQ(DisplayServerCheck::problem(c.display, c.wayland, c.platform, c.arguments), c.problem);
    }
}

} // namespace
} // namespace lumbra
