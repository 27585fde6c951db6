#include "platform/x11/ClassicKeyMapping.h"
#include "platform/GlobalHotKeyService.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

TEST(ClassicKeyMapping, MapsModifierBitsToTheX11Modifiers)
{
    using namespace HotKeyModifier;
    const std::pair<std::uint32_t, std::uint16_t> cases[] = {
        {0, 0},
        {Control, XCB_MOD_MASK_CONTROL},
        {Option, XCB_MOD_MASK_1},
        {Command, XCB_MOD_MASK_4},
        {Shift, XCB_MOD_MASK_SHIFT},
        {0x1900, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4},
        {Control | Option | Command | Shift,
         XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT},
    };
    for (const auto& [classic, x11] : cases)
        EXPECT_EQ(x11ModifiersForClassicMask(classic), x11) << std::hex << classic;
}

TEST(ClassicKeyMapping, RefusesModifierBitsItCannotMap)
{
    // Caps Lock (0x0400), the right-hand variants and the low event bits have no X11 hot key meaning.
    for (const std::uint32_t classic : {0x0400u, 0x0001u, 0x2000u, 0x8000u, 0x1900u | 0x0400u, 0x10000u})
        EXPECT_EQ(x11ModifiersForClassicMask(classic), std::nullopt) << std::hex << classic;
}

TEST(ClassicKeyMapping, MapsKeyCodesToKeysyms)
{
    EXPECT_EQ(keysymForClassicKeyCode(53), xcb_keysym_t{XK_Escape});
    EXPECT_EQ(keysymForClassicKeyCode(HotKeyCode::Escape), xcb_keysym_t{XK_Escape});
    EXPECT_EQ(keysymForClassicKeyCode(36), xcb_keysym_t{XK_Return});
    EXPECT_EQ(keysymForClassicKeyCode(49), xcb_keysym_t{XK_space});
    // Letter keys (0 is A) depend on the layout; 200 is no key at all.
    for (const std::uint32_t unmapped : {0u, 52u, 54u, 200u})
        EXPECT_EQ(keysymForClassicKeyCode(unmapped), std::nullopt) << unmapped;
}

} // namespace
} // namespace lumbra
