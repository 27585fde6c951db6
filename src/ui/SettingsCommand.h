#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

namespace lumbra {

/// The command that opens the running desktop's own settings, where the permissions and the
/// displays are: known per desktop, by the names $XDG_CURRENT_DESKTOP gives.
class SettingsCommand final {
public:
    QString program;
    QStringList arguments;

    /// Finds a program on the PATH; empty when there is none of that name.
    using Finder = std::function<QString(const QString& name)>;

    /// The command for \a desktops (the colon-separated list of $XDG_CURRENT_DESKTOP), its program
    /// found by \a find; nothing for a desktop not known here or whose settings are not installed.
    static std::optional<SettingsCommand> forDesktop(const QString& desktops, const Finder& find);
    /// The command for this session's desktop, found on the PATH.
    static std::optional<SettingsCommand> forThisDesktop();
};

} // namespace lumbra
