#include "model/LogCategories.h"

namespace lumbra {

// Debug lines only on request; information and warnings always.
Q_LOGGING_CATEGORY(lcSettings, "lumbra.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDisplays, "lumbra.displays", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCapture, "lumbra.capture", QtInfoMsg)
Q_LOGGING_CATEGORY(lcX11, "lumbra.x11", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOutputs, "lumbra.x11.outputs", QtInfoMsg)
Q_LOGGING_CATEGORY(lcGnome, "lumbra.gnome", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSway, "lumbra.sway", QtInfoMsg)
Q_LOGGING_CATEGORY(lcInstance, "lumbra.instance", QtInfoMsg)

} // namespace lumbra
