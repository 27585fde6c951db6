#pragma once

#include <cstdint>
#include <optional>

#include <xcb/xcb.h>

namespace lumbra {

/// The keysym of the key with classic virtual key code \a keyCode; nothing for a key this program
/// does not map.
std::optional<xcb_keysym_t> keysymForClassicKeyCode(std::uint32_t keyCode);

/// The X modifier mask for a classic modifier mask (HotKeyModifier bits): Control, Alt (Mod1),
/// Super (Mod4) and Shift. Nothing when \a modifiers has a bit outside those four.
std::optional<std::uint16_t> x11ModifiersForClassicMask(std::uint32_t modifiers);

} // namespace lumbra
