#pragma once

#include <QLoggingCategory>

// The program's logging categories, one per subsystem. Warnings are on by default; debug
// messages are turned on with QT_LOGGING_RULES, for example "lumbra.*.debug=true" for all of them
// or "lumbra.x11.debug=true" for one.
namespace lumbra {

Q_DECLARE_LOGGING_CATEGORY(lcSettings) ///< lumbra.settings: the settings and state files
Q_DECLARE_LOGGING_CATEGORY(lcDisplays) ///< lumbra.displays: the list of displays, made, refused, lost
Q_DECLARE_LOGGING_CATEGORY(lcCapture)  ///< lumbra.capture: the previews' captures
Q_DECLARE_LOGGING_CATEGORY(lcX11)      ///< lumbra.x11: the X11 backend, X errors with their request
Q_DECLARE_LOGGING_CATEGORY(lcOutputs)  ///< lumbra.x11.outputs: spare outputs taken and given back
Q_DECLARE_LOGGING_CATEGORY(lcGnome)    ///< lumbra.gnome: the GNOME backend and the compositor's answers
Q_DECLARE_LOGGING_CATEGORY(lcSway)     ///< lumbra.sway: the sway backend and the compositor's answers
Q_DECLARE_LOGGING_CATEGORY(lcInstance) ///< lumbra.instance: the running instance and hand-overs

} // namespace lumbra
