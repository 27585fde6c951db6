#include "platform/KeyCombinationText.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

// The main window's spelling and the desktop's list every modifier in one fixed order, whatever
// order the combination was put together in; a key the desktop binding is not made for gets none.
TEST(KeyCombinationTextTest, WritesEveryModifierInItsPlaceAndBindsOnlyEscape)
{
    struct Case {
        QKeyCombination combination;
        const char* keys;
        const char* accelerator;
    };
    const Case cases[] = {
        {Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier | Qt::Key_Escape, "Ctrl+Alt+Super+Esc",
         "<Control><Alt><Super>Escape"},
        {Qt::AltModifier | Qt::ShiftModifier | Qt::Key_Escape, "Shift+Alt+Esc", "<Shift><Alt>Escape"},
        {QKeyCombination(Qt::Key_Escape), "Esc", "Escape"},
        {Qt::ControlModifier | Qt::Key_F12, "Ctrl+F12", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCombinationText::keys(c.combination), QString::fromLatin1(c.keys));
        EXPECT_EQ(KeyCombinationText::accelerator(c.combination), QString::fromLatin1(c.accelerator))
            << c.keys;
    }
}

} // namespace
} // namespace lumbra
