#include "MainPageFixture.h"

#include "ui/PreviewControls.h"

#include <QToolButton>

#include <gtest/gtest.h>

using namespace lumbra;
using lumbra::test::record;

using PreviewControlsTest = test::MainPageTest;

TEST_F(PreviewControlsTest, TileMenuListsTheLayoutsAndRemembersTheChoice)
{
    ContentView& view = make({record("A", 1920, 1080, 60, 1)});
    QMenu* menu = view.tileButton().menu();
    EXPECT_EQ(menuTexts(menu),
              (QStringList{"Auto", "Side by Side (1 Row)", "Stacked (1 Column)", "Grid: 2 Columns",
                           "Grid: 3 Columns", "Grid: 4 Columns", "—", "Keep Current Size"}));
    menu->actions()[2]->trigger();
    EXPECT_EQ(m_manager->tileLayout(), TileLayout::Vertical);
    menu->actions().last()->trigger();
    EXPECT_TRUE(m_manager->tileKeepsSize());
    m_manager->setTileKeepsSize(false);
    EXPECT_FALSE(menu->actions().last()->isChecked());
}
