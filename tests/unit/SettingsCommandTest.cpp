#include "ui/SettingsCommand.h"

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// The desktop's settings program is found by name; a desktop not known, or without its settings
// installed, gets none, so the button that would do nothing is hidden.
TEST(SettingsCommand, OpensTheSettingsOfTheDesktopThatRuns)
{
    const QStringList installed = {QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings"),
                                   QStringLiteral("xfce4-settings-manager")};
    const auto find = [&](const QString& name) {
        return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    };
    struct Case {
        const char* desktops;
        const char* program; // nullptr: none
        QStringList arguments;
    };
    const Case cases[] = {
        {"GNOME", "/usr/bin/gnome-control-center", {QStringLiteral("privacy")}},
        {"ubuntu:GNOME", "/usr/bin/gnome-control-center", {QStringLiteral("privacy")}},
        {"KDE", "/usr/bin/systemsettings", {}},
        {"xfce", "/usr/bin/xfce4-settings-manager", {}},
        // Known, but its settings are not installed.
        {"MATE", nullptr, {}},
        {"Hyprland", nullptr, {}},
        {"", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktops);
        const std::optional<SettingsCommand> command =
            SettingsCommand::forDesktop(QString::fromLatin1(c.desktops), find);
        ASSERT_EQ(command.has_value(), c.program != nullptr);
        if (!command)
            continue;
        EXPECT_EQ(command->program, QString::fromLatin1(c.program));
        EXPECT_EQ(command->arguments, c.arguments);
    }
}

} // namespace
