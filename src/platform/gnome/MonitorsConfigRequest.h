#pragma once

#include "platform/gnome/MutterDisplayState.h"

#include <QPoint>

#include <glib.h>

namespace lumbra {

/// The arguments of org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig that put one monitor at
/// another place and keep everything else of the compositor's state: every other monitor's mode,
/// scale, turn and primary flag, and the others' places relative to each other.
class MonitorsConfigRequest final {
public:
    /// Applied until the next change of monitors, never written to the user's saved layout.
    static constexpr std::uint32_t temporaryMethod = 1;

    /// The arguments (a floating tuple) that move the logical monitor holding \a key to \a to;
    /// the whole layout is shifted so that its top-left corner stays at 0,0, as the compositor
    /// requires. Null when \a key is in no logical monitor or a monitor there has no current mode.
    static GVariant* moving(const MutterDisplayState& state, const MutterMonitorKey& key, QPoint to);
};

} // namespace lumbra
