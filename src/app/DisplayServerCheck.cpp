#include "app/DisplayServerCheck.h"

namespace lumbra {

std::optional<QString> DisplayServerCheck::problem(const QByteArray& display, const QByteArray& wayland,
                                                   const QByteArray& platform, const QStringList& arguments,
                                                   const QByteArray& swaySocket)
{
    // Empty values count as unset, as Qt reads them.
    if (!display.trimmed().isEmpty() || !platform.trimmed().isEmpty())
        return std::nullopt;
    if (arguments.contains(QStringLiteral("-platform")) || arguments.contains(QStringLiteral("--platform")))
        return std::nullopt;
    // The windows are placed by position, which only X11 windows can be; a Wayland socket alone
    // gives Qt nothing to show them on, and it would abort.
    // Sway runs XWayland unless its configuration turns it off, which its user can undo.
    if (!wayland.trimmed().isEmpty() && !swaySocket.trimmed().isEmpty())
        return tr("Lumbra needs an X display, and this sway session runs no XWayland (DISPLAY is not set): "
                  "sway runs it unless its configuration says “xwayland disable”.");
    if (!wayland.trimmed().isEmpty())
        return tr("Lumbra needs an X display (XWayland on this Wayland desktop), and DISPLAY is not set.");
    return tr("Lumbra needs an X display, and DISPLAY is not set.");
}

std::optional<QString> DisplayServerCheck::unanswered(const QByteArray& display, const QByteArray& platform,
                                                      const QStringList& arguments,
                                                      const std::function<bool()>& answers)
{
    if (platform.trimmed() != "xcb")
        return std::nullopt;
    for (const QString& option : {QStringLiteral("-platform"), QStringLiteral("--platform"),
                                  QStringLiteral("-display"), QStringLiteral("--display")}) {
        if (arguments.contains(option))
            return std::nullopt;
    }
    if (answers())
        return std::nullopt;
    if (display.trimmed().isEmpty())
        return tr("Lumbra needs an X display, and DISPLAY is not set.");
    return tr("Lumbra needs an X display, and the one in DISPLAY (%1) does not answer.")
        .arg(QString::fromLocal8Bit(display));
}

std::optional<QString> DisplayServerCheck::problem(const QStringList& arguments)
{
    return problem(qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM"), arguments,
                   qgetenv("SWAYSOCK"));
}

} // namespace lumbra
