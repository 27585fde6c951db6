/*
 * Checks that the menu commands and the display manager's settings stay in step. Each test builds
 * AppCommands on a manager from the shared fixture, then works from both sides: it triggers an
 * action and reads the manager, or changes the manager and reads the action's check mark. No menu
 * is opened, since triggering an action has the same effect as choosing it.
 */
#include "ui/AppCommands.h"

#include "DisplayManagerFixture.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

using namespace lumbra;

namespace {

using AppCommandsTest = test::DisplayManagerTest;

// Flattens one menu level into strings that can be compared in one go: a dash for a separator, an
// arrow after a submenu's title, and the shortcut in brackets. A submenu's own entries are left
// out and need a second call.
QStringList describe(const QMenu& menu)
{
    QStringList items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            items << QStringLiteral("—");
        else if (action->menu())
            items << action->text() + QStringLiteral(" ▸");
        else
            items << action->text() + (action->shortcut().isEmpty()
                                           ? QString()
                                           : QStringLiteral(" [%1]").arg(action->shortcut().toString()));
    }
    return items;
}

} // namespace

TEST_F(AppCommandsTest, TheWindowMenuHoldsTheCommandsWithTheirKeys)
{
    DisplayManager& manager = makeRestored();
    AppCommands commands(manager);
    QWidget host;
    QMenu* menu = commands.makeWindowMenu(&host);
    // The reset combination appears in round brackets because it is part of the entry's text. A
    // real shortcut on that action would add square brackets and fail the comparison.
    EXPECT_EQ(
        describe(*menu),
        (QStringList{"Show &Main Window [Ctrl+0]", "&Reset All Previews (Ctrl+Alt+Super+Esc)", "—",
                     "&Tile Previews [Ctrl+Alt+T]", "Tile &Layout ▸", "—", "Previews on All &Workspaces"}));
    // Separators count as actions, so index 4 is "Tile Layout": two commands, a separator and
    // "Tile Previews" come before it. A new entry above it shifts this index.
    EXPECT_EQ(describe(*menu->actions()[4]->menu()),
              (QStringList{"Auto", "Side by Side (1 Row)", "Stacked (1 Column)", "Grid: 2 Columns",
                           "Grid: 3 Columns", "Grid: 4 Columns", "—", "&Keep Current Size"}));
    // With the application context a key works from any window of the program, not just the one
    // that holds the menu.
    for (const QAction* action : commands.keyedActions())
        EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut) << action->text().toStdString();
}

TEST_F(AppCommandsTest, LayoutsBecomeCurrentAndKeepCurrentSizeFollowsTheSetting)
{
    DisplayManager& manager = makeRestored();
    AppCommands commands(manager);
    // Returns the index of every checked layout, so two marks at once, or none, fail the
    // comparisons below.
    const auto checked = [&] {
        QList<int> marked;
        for (int i = 0; i < commands.layoutActions().size(); ++i) {
            if (commands.layoutActions()[i]->isChecked())
                marked << i;
        }
        return marked;
    };
    // The cast uses the layout's enum value as an index into the actions, so both must keep the
    // same order.
    EXPECT_EQ(checked(), QList<int>{static_cast<int>(manager.tileLayout())});
    // Index 3 is "Grid: 2 Columns", after Auto, Side by Side and Stacked.
    commands.layoutActions()[3]->trigger();
    EXPECT_EQ(manager.tileLayout(), TileLayout::Grid2);
    EXPECT_EQ(manager.store().text(SettingsKeys::tileLayout), QStringLiteral("grid2"));
    EXPECT_EQ(checked(), QList<int>{3});
    // Changed through the manager this time; the mark must move to index 1 without any action
    // being triggered.
    manager.tilePreviews(TileLayout::Horizontal);
    EXPECT_EQ(checked(), QList<int>{1});

    EXPECT_FALSE(commands.keepCurrentSize()->isChecked());
    commands.keepCurrentSize()->trigger();
    EXPECT_TRUE(manager.tileKeepsSize());
    manager.setTileKeepsSize(false);
    EXPECT_FALSE(commands.keepCurrentSize()->isChecked());
}

// Shown only where the server offers spare outputs; it follows the setting both ways.
TEST_F(AppCommandsTest, UseSpareOutputsIsOfferedWhereTheServerHasThemAndFollowsTheSetting)
{
    {
        DisplayManager& manager = makeRestored();
        EXPECT_FALSE(AppCommands(manager).useSpareOutputs()->isVisible());
    }
    DisplayManager& manager = make();
    // Set before AppCommands is built, so the action can already be visible when it is first read.
    m_service->offersSpareOutputs = true;
    AppCommands commands(manager);
    QAction* action = commands.useSpareOutputs();
    EXPECT_TRUE(action->isVisible());
    EXPECT_TRUE(action->isChecked()) << "on by default";
    // Triggering a checked action unchecks it, which must turn the setting off in the manager.
    action->trigger();
    EXPECT_FALSE(manager.usesSpareOutputs());
    manager.setUsesSpareOutputs(true);
    EXPECT_TRUE(action->isChecked());
}

TEST_F(AppCommandsTest, PreviewsOnAllWorkspacesIsOffByDefaultAndFollowsTheSetting)
{
    DisplayManager& manager = makeRestored();
    AppCommands commands(manager);
    QAction* action = commands.previewsOnAllWorkspaces();
    EXPECT_FALSE(action->isChecked());
    action->trigger();
    EXPECT_TRUE(manager.previewsOnAllWorkspaces());
    // The stored value is checked as well as the manager's, so a change that was not written to
    // the settings fails here.
    EXPECT_EQ(manager.store().boolean(SettingsKeys::previewsOnAllWorkspaces), true);
    manager.setPreviewsOnAllWorkspaces(false);
    EXPECT_FALSE(action->isChecked());
}

TEST_F(AppCommandsTest, ShowMainWindowBringsBackAClosedOne)
{
    DisplayManager& manager = makeRestored();
    AppCommands commands(manager);
    QWidget main;
    manager.setMainWindow(&main);
    main.show();
    // Closing only hides this window, as it is not set to be deleted on close. The same widget can
    // therefore be shown again.
    main.close();
    ASSERT_FALSE(main.isVisible());
    commands.showMainWindow()->trigger();
    EXPECT_TRUE(main.isVisible());
}
