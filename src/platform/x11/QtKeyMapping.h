#pragma once

#include <cstdint>
#include <optional>

#include <QKeyCombination>

#include <xcb/xcb.h>

namespace lumbra {

/// Qt's keys and modifiers as the X server knows them, for key grabs.
class QtKeyMapping final {
public:
    QtKeyMapping() = delete;

    /// The keysym of \a key; nothing for a key this program does not grab.
    static std::optional<xcb_keysym_t> keysymFor(Qt::Key key);
    /// The X modifier mask for \a modifiers: Control, Alt (Mod1), Meta, which is Super (Mod4), and
    /// Shift. Nothing when \a modifiers holds another (the keypad's, the group switch).
    static std::optional<std::uint16_t> modifiersFor(Qt::KeyboardModifiers modifiers);
};

} // namespace lumbra
