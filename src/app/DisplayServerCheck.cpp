/*
 * Judges from the environment and the arguments alone, without an application object, whether Qt
 * has been given a platform to show windows on; one sign is enough.
 */
#include "app/DisplayServerCheck.h"

namespace lumbra {

std::optional<QString> DisplayServerCheck::problem(const QByteArray& display, const QByteArray& wayland,
                                                   const QByteArray& platform, const QStringList& arguments)
{
    // Empty values count as unset, as Qt reads them.
    if (!display.trimmed().isEmpty() || !wayland.trimmed().isEmpty() || !platform.trimmed().isEmpty())
        return std::nullopt;
    // Only the presence of the option counts; whether its value names a usable platform is left to
    // Qt.
    if (arguments.contains(QStringLiteral("-platform")) || arguments.contains(QStringLiteral("--platform")))
        return std::nullopt;
    return tr("Lumbra needs a display server: neither DISPLAY nor WAYLAND_DISPLAY is set.");
}

std::optional<QString> DisplayServerCheck::problem(const QStringList& arguments)
{
    // qgetenv() gives an empty array for an unset variable, so unset and empty take the same path.
    return problem(qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM"), arguments);
}

} // namespace lumbra
