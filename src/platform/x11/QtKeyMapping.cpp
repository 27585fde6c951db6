/*
 * Translates Qt keys and modifiers into X keysyms and modifier masks. Letters, digits and function
 * keys are computed from their place in a run, and the remaining keys are looked up in a table.
 * Both functions return nothing for input they cannot express in full.
 */
#include "platform/x11/QtKeyMapping.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <utility>

namespace lumbra {

namespace {

constexpr std::array<std::pair<Qt::Key, xcb_keysym_t>, 6> namedKeys = {{
    {Qt::Key_Escape, XK_Escape},
    {Qt::Key_Return, XK_Return},
    {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Tab, XK_Tab},
    {Qt::Key_Space, XK_space},
    {Qt::Key_Backspace, XK_BackSpace},
}};

constexpr std::array<std::pair<Qt::KeyboardModifier, std::uint16_t>, 4> modifierBits = {{
    {Qt::ControlModifier, XCB_MOD_MASK_CONTROL},
    {Qt::AltModifier, XCB_MOD_MASK_1},
    {Qt::MetaModifier, XCB_MOD_MASK_4},
    {Qt::ShiftModifier, XCB_MOD_MASK_SHIFT},
}};

} // namespace

std::optional<xcb_keysym_t> QtKeyMapping::keysymFor(Qt::Key key)
{
    // Letters are grabbed by their lower-case keysym, which the keyboard map lists first.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<xcb_keysym_t>(XK_a + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<xcb_keysym_t>(XK_0 + (key - Qt::Key_0));
    // Both sides number these keys consecutively, so Key_F5 becomes XK_F1 + 4, which is XK_F5.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<xcb_keysym_t>(XK_F1 + (key - Qt::Key_F1));
    const auto it = std::find_if(namedKeys.begin(), namedKeys.end(),
                                 [&](const auto& entry) { return entry.first == key; });
    if (it == namedKeys.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::uint16_t> QtKeyMapping::modifiersFor(Qt::KeyboardModifiers modifiers)
{
    std::uint16_t mask = 0;
    for (const auto& [qt, x11] : modifierBits) {
        if (modifiers.testFlag(qt)) {
            mask |= x11;
            // Each translated modifier is taken out, so whatever is left after the loop has no X
            // bit here. Control with Shift gives 4 | 1 = 5.
            modifiers &= ~Qt::KeyboardModifiers(qt);
        }
    }
    if (modifiers != Qt::NoModifier)
        return std::nullopt;
    return mask;
}

} // namespace lumbra
