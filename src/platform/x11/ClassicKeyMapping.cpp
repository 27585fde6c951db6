/*
 * Translates a hot key's classic key code and modifier bits into X11 terms through two constant
 * tables. Each half is looked up on its own, and input that the tables do not fully cover gives
 * nothing instead of a partial result.
 */
#include "platform/x11/ClassicKeyMapping.h"

#include "platform/GlobalHotKeyService.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <utility>

namespace lumbra {

namespace {

// Classic key codes follow the physical layout, not the characters, so only keys whose meaning
// does not depend on the keyboard layout are mapped.
constexpr std::array<std::pair<std::uint32_t, xcb_keysym_t>, 5> keysyms = {{
    {36, XK_Return},
    {48, XK_Tab},
    {49, XK_space},
    {51, XK_BackSpace},
    {HotKeyCode::Escape, XK_Escape},
}};

constexpr std::array<std::pair<std::uint32_t, std::uint16_t>, 4> modifierBits = {{
    {HotKeyModifier::Control, XCB_MOD_MASK_CONTROL},
    {HotKeyModifier::Option, XCB_MOD_MASK_1},
    {HotKeyModifier::Command, XCB_MOD_MASK_4},
    {HotKeyModifier::Shift, XCB_MOD_MASK_SHIFT},
}};

} // namespace

std::optional<xcb_keysym_t> keysymForClassicKeyCode(std::uint32_t keyCode)
{
    const auto it = std::find_if(keysyms.begin(), keysyms.end(),
                                 [&](const auto& entry) { return entry.first == keyCode; });
    if (it == keysyms.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::uint16_t> x11ModifiersForClassicMask(std::uint32_t modifiers)
{
    std::uint16_t mask = 0;
    for (const auto& [classic, x11] : modifierBits) {
        if (modifiers & classic) {
            mask |= x11;
            // Translated bits are cleared, so whatever remains after the loop has no X11
            // counterpart here. Control with Shift gives 4 | 1 = 5.
            modifiers &= ~classic;
        }
    }
    // No modifiers at all is valid and gives a mask of 0, not nothing.
    if (modifiers != 0)
        return std::nullopt;
    return mask;
}

} // namespace lumbra
