#pragma once

#include "platform/gnome/MutterDisplayState.h"

#include <optional>

#include <glib.h>

namespace lumbra {

/// Reads the reply of org.gnome.Mutter.DisplayConfig.GetCurrentState into plain structs.
class MutterStateDecoder final {
public:
    /// The reply's type, as D-Bus gives it.
    static constexpr const char* replyType = "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})";

    /// The state in \a reply; nothing when it is null or not of replyType. Properties that are
    /// missing or of another type than documented read as absent.
    static std::optional<MutterDisplayState> decode(GVariant* reply);
};

} // namespace lumbra
