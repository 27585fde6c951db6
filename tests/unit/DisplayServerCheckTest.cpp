/*
 * Runs a table of environment values and arguments through DisplayServerCheck::problem(), which
 * gives nothing when windows are possible and otherwise a single-line text that mentions DISPLAY.
 */
#include "app/DisplayServerCheck.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

TEST(DisplayServerCheck, WindowsNeedADisplayServerOrAPlatformOfTheUsersChoice)
{
    struct Case {
        QByteArray display, wayland, platform;
        QStringList arguments;
        bool possible;
    };
    // Values of blank space count as unset, and of the two argument lists the one that names a
    // platform helps.
    const Case cases[] = {
        {"", "", "", {}, false},
        {" ", "\t", "", {}, false},
        {":0", "", "", {}, true},
        {"", "wayland-0", "", {}, true},
        {"", "", "offscreen", {}, true},
        {"", "", "", {"lumbra", "-platform", "offscreen"}, true},
        {"", "", "", {"lumbra", "--list"}, false},
    };
    for (const Case& c : cases) {
        // Puts the values into failure messages, as the rows have no names.
        SCOPED_TRACE(c.display.toStdString() + "|" + c.wayland.toStdString() + "|" +
                     c.platform.toStdString());
        const std::optional<QString> problem =
            DisplayServerCheck::problem(c.display, c.wayland, c.platform, c.arguments);
        EXPECT_EQ(!problem.has_value(), c.possible);
        if (problem) {
            EXPECT_FALSE(problem->contains(u'\n'));
            EXPECT_TRUE(problem->contains(u"DISPLAY"));
        }
    }
}

} // namespace
} // namespace lumbra
