#pragma once

#include "platform/gnome/MutterDisplayState.h"

#include <QPoint>

#include <vector>

#include <glib.h>

namespace lumbra {

/// The arguments of org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig that put some monitors at
/// other places and keep everything else of the compositor's state: every monitor's mode, scale,
/// turn and primary flag, and the other monitors' places relative to each other.
class MonitorsConfigRequest final {
public:
    /// Applied until the next change of monitors, never written to the user's saved layout.
    static constexpr std::uint32_t temporaryMethod = 1;

    struct Move {
        MutterMonitorKey key;
        QPoint to;
    };

    /// The arguments (a floating tuple) that move the logical monitor holding each move's key to
    /// its place; the whole layout is shifted so that its top-left corner stays at 0,0, as the
    /// compositor requires. Null when a key is in no logical monitor or a monitor has no current
    /// mode.
    static GVariant* moving(const MutterDisplayState& state, const std::vector<Move>& moves);
};

} // namespace lumbra
