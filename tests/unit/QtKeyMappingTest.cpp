/*
 * Checks the translation of Qt modifiers and keys into the X11 masks and keysyms, table by table.
 * A combination without an X11 counterpart must give no value at all.
 */
#include "platform/x11/QtKeyMapping.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

TEST(QtKeyMapping, MapsQtModifiersToTheX11Modifiers)
{
    // No modifier maps to 0, a valid mask, which differs from nullopt. One unsupported modifier
    // spoils the whole combination: Control with the group switch gives nullopt, not the Control
    // mask.
    const std::pair<Qt::KeyboardModifiers, std::optional<std::uint16_t>> cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ControlModifier, XCB_MOD_MASK_CONTROL},
        {Qt::AltModifier, XCB_MOD_MASK_1},
        {Qt::MetaModifier, XCB_MOD_MASK_4},
        {Qt::ShiftModifier, XCB_MOD_MASK_SHIFT},
        {Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier,
         XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4},
        // The keypad's and the group switch have no meaning for a grab.
        {Qt::KeypadModifier, std::nullopt},
        {Qt::ControlModifier | Qt::GroupSwitchModifier, std::nullopt},
    };
    for (const auto& [qt, x11] : cases)
        EXPECT_EQ(QtKeyMapping::modifiersFor(qt), x11) << std::hex << qt.toInt();
}

TEST(QtKeyMapping, MapsKeysToKeysyms)
{
    // Letters give the lower-case keysym, XK_a for Key_A. Function keys are mapped at F12 but no
    // longer at F13, and a modifier on its own is no key.
    const std::pair<Qt::Key, std::optional<xcb_keysym_t>> cases[] = {
        {Qt::Key_Escape, XK_Escape},
        {Qt::Key_Return, XK_Return},
        {Qt::Key_Space, XK_space},
        {Qt::Key_A, XK_a},
        {Qt::Key_Z, XK_z},
        {Qt::Key_0, XK_0},
        {Qt::Key_9, XK_9},
        {Qt::Key_F1, XK_F1},
        {Qt::Key_F12, XK_F12},
        {Qt::Key_F13, std::nullopt},
        {Qt::Key_unknown, std::nullopt},
        {Qt::Key_Shift, std::nullopt},
    };
    for (const auto& [key, keysym] : cases)
        EXPECT_EQ(QtKeyMapping::keysymFor(key), keysym) << std::hex << key;
}

} // namespace
} // namespace lumbra
