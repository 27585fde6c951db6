/*
 * Exercises the main page's tile menu and its two preview check boxes against the DisplayManager
 * behind them. Each test builds a ContentView with make, acts through a menu entry or a check box
 * and reads the outcome from m_manager. It then changes the setting from the manager or from
 * another menu and expects the control to follow. The manager holds the settings, so the controls
 * are compared with it and not with each other's internals.
 */
#include "MainPageFixture.h"

#include "ui/AppCommands.h"
#include "ui/PreviewControls.h"

#include <QCheckBox>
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
    // Entries count from Auto at 0, so 2 is the stacked layout, TileLayout::Vertical to the
    // manager. The last entry stands after the separator and is a switch, not a layout.
    menu->actions()[2]->trigger();
    EXPECT_EQ(m_manager->tileLayout(), TileLayout::Vertical);
    menu->actions().last()->trigger();
    EXPECT_TRUE(m_manager->tileKeepsSize());
    m_manager->setTileKeepsSize(false);
    EXPECT_FALSE(menu->actions().last()->isChecked());
}

// Each check box shows its own setting, sets it when clicked and follows it when it changes
// elsewhere (the preview menu, the other window), leaving the other switch alone.
TEST_F(PreviewControlsTest, TheSwitchesShowTheirOwnSettingBothWays)
{
    struct Case {
        const char* text;
        bool (DisplayManager::*value)() const;
        void (DisplayManager::*set)(bool);
        bool (DisplayManager::*other)() const;
    };
    // Each row names the other setting too, so a box wired to the wrong setter fails twice: its
    // own value stays and the other one moves.
    const Case cases[] = {
        {"&Link Previews", &DisplayManager::linkSizes, &DisplayManager::setLinkSizes,
         &DisplayManager::showBorders},
        {"&Borders", &DisplayManager::showBorders, &DisplayManager::setShowBorders,
         &DisplayManager::linkSizes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ContentView& view = make();
        QCheckBox* box = nullptr;
        for (QCheckBox* candidate : view.findChildren<QCheckBox*>()) {
            if (candidate->text() == QLatin1String(c.text))
                box = candidate;
        }
        ASSERT_TRUE(box);
        // Read and not assumed, so the case holds for either default. The click leaves the value
        // at !start, which makes the later set(start) a real change for the box to show.
        const bool start = ((*m_manager).*c.value)();
        const bool other = ((*m_manager).*c.other)();
        EXPECT_EQ(box->isChecked(), start);
        box->click();
        EXPECT_EQ(((*m_manager).*c.value)(), !start);
        EXPECT_EQ(((*m_manager).*c.other)(), other);
        ((*m_manager).*c.set)(start);
        EXPECT_EQ(box->isChecked(), start);
    }
}

// The page's menu and the Window menu mark the same layout, whichever of them chose it; only the
// page's items carry the layouts' symbols.
TEST_F(PreviewControlsTest, TheTileMenuMarksTheLayoutChosenInEitherMenu)
{
    ContentView& view = make({record("A", 1920, 1080, 60, 1)});
    AppCommands commands(*m_manager);
    // Cut to the layouts, leaving out the separator and Keep Current Size. The list holds the
    // menu's own actions, so later marks can be read from it.
    const QList<QAction*> page = view.tileButton().menu()->actions().mid(0, commands.layoutActions().size());
    // Collects every checked position, so a stale second mark fails the comparison just as a
    // missing one does.
    const auto marked = [](const QList<QAction*>& actions) {
        QList<int> found;
        for (int i = 0; i < actions.size(); ++i) {
            if (actions[i]->isChecked())
                found << i;
        }
        return found;
    };
    // A layout's enum value doubles as its position in the menu, which is what makes this cast a
    // valid index.
    EXPECT_EQ(marked(page), QList<int>{static_cast<int>(m_manager->tileLayout())});
    commands.layoutActions()[4]->trigger();
    EXPECT_EQ(marked(page), QList<int>{4});
    page[1]->trigger();
    EXPECT_EQ(marked(commands.layoutActions()), QList<int>{1});
    EXPECT_EQ(marked(page), QList<int>{1});
    EXPECT_FALSE(page[1]->icon().isNull());
    EXPECT_TRUE(commands.layoutActions()[1]->icon().isNull());
}
