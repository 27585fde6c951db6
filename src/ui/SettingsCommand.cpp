#include "ui/SettingsCommand.h"

#include <QStandardPaths>

namespace lumbra {

namespace {

struct KnownDesktop {
    const char* name;
    const char* program;
    const char* argument; // a page of the settings, or none
};

// GNOME and its offshoots open on their privacy page, where screen capture is allowed; the others
// have no such page and open whole.
constexpr KnownDesktop knownDesktops[] = {
    {"GNOME", "gnome-control-center", "privacy"}, {"Budgie", "budgie-control-center", "privacy"},
    {"Unity", "gnome-control-center", "privacy"}, {"KDE", "systemsettings", nullptr},
    {"XFCE", "xfce4-settings-manager", nullptr},  {"X-Cinnamon", "cinnamon-settings", nullptr},
    {"MATE", "mate-control-center", nullptr},     {"LXQt", "lxqt-config", nullptr},
};

} // namespace

std::optional<SettingsCommand> SettingsCommand::forDesktop(const QString& desktops, const Finder& find)
{
    // The list is the session's desktop first, then those it derives from.
    for (const QString& desktop : desktops.split(u':', Qt::SkipEmptyParts)) {
        for (const KnownDesktop& known : knownDesktops) {
            if (desktop.compare(QLatin1String(known.name), Qt::CaseInsensitive) != 0)
                continue;
            const QString program = find(QString::fromLatin1(known.program));
            if (program.isEmpty())
                continue;
            SettingsCommand command{program, {}};
            if (known.argument)
                command.arguments << QString::fromLatin1(known.argument);
            return command;
        }
    }
    return std::nullopt;
}

std::optional<SettingsCommand> SettingsCommand::forThisDesktop()
{
    return forDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                      [](const QString& name) { return QStandardPaths::findExecutable(name); });
}

} // namespace lumbra
