/*
 * Drives the form for new displays inside the whole page: the fields are filled, Add is clicked,
 * and the outcome is read from the manager's list and from the fields. Each test calls the
 * fixture's make() first, with saved displays where it needs one to edit. The edit sheet is
 * covered for the rule on names that it shares with the form, and the copy menu because choosing a
 * monitor there adds a display as well.
 */
#include "MainPageFixture.h"

#include "ui/DisplaySettingsRules.h"
#include "ui/EditDisplaySheet.h"
#include "ui/NewDisplayForm.h"

#include <QTest>

#include <QToolButton>

#include <gtest/gtest.h>

using namespace lumbra;
using lumbra::test::record;

using NewDisplayFormTest = test::MainPageTest;

TEST_F(NewDisplayFormTest, AddWithoutANameNumbersTheDisplaysAndKeepsTheForm)
{
    ContentView& view = make();
    EXPECT_EQ(nameField().placeholderText(), QStringLiteral("Virtual_LCD_(1)"));
    clickAdd();
    // Blanks alone count as no name, so this display gets the next numbered one.
    nameField().setText(QStringLiteral("  \t "));
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(&nameField(), Qt::Key_Return); // Return adds as well
    ASSERT_EQ(m_manager->displays().size(), 2u);
    EXPECT_EQ(m_manager->displays()[0]->config().name, QStringLiteral("Virtual_LCD_(1)"));
    EXPECT_EQ(m_manager->displays()[1]->config().name, QStringLiteral("Virtual_LCD_(2)"));
    EXPECT_EQ(m_manager->displays()[1]->config().serial, 2u);
    EXPECT_EQ(m_manager->displays()[1]->config().width, 1920);
    EXPECT_EQ(nameField().text(), QString());
    // The name is cleared after adding, and the suggestion moves on to 3 because 1 and 2 are now
    // in use.
    EXPECT_EQ(nameField().placeholderText(), QStringLiteral("Virtual_LCD_(3)"));
    EXPECT_EQ(view.fields().values().presetIndex, 1);
}

// Neither the form's Add nor the sheet's Save makes anything of a name that is not valid Unicode:
// the reason is under the field, and the name stays there to be corrected.
TEST_F(NewDisplayFormTest, ANameThatIsNotValidUnicodeIsNeitherAddedNorSavedAndStays)
{
    ContentView& view = make({record("Wide", 2560, 1440, 60, 1)});
    // A high surrogate followed by a plain letter: half of a pair without its other half.
    const QString broken = QString(QChar(0xD800)) + u'x';
    nameField().insert(broken);
    clickAdd();
    EXPECT_EQ(m_manager->listedDisplays().size(), 1u);
    // The one creation is that of the saved display at the start; the refused name added none.
    EXPECT_EQ(m_displays->created.size(), 1u);
    EXPECT_EQ(nameField().text(), broken);
    EXPECT_TRUE(view.fields().nameProblem());

    view.edit(m_manager->displays()[0]->config());
    EditDisplaySheet* sheet = view.editSheet();
    ASSERT_TRUE(sheet);
    auto* sheetName = sheet->findChild<QLineEdit*>(QStringLiteral("name"));
    // insert() replaces the selection, so the broken text takes the place of "Wide" instead of
    // joining it.
    sheetName->selectAll();
    sheetName->insert(broken);
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
        if (button->text() == u"Save")
            button->click();
    }
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheetName->text(), broken);
    // A recreation that Save had merely queued would have run by now; without this step the
    // unchanged count below would prove little.
    m_scheduler->advance(DisplayManager::recreateDelay);
    ASSERT_EQ(m_manager->displays().size(), 1u);
    EXPECT_EQ(m_manager->displays()[0]->config().name, QStringLiteral("Wide"));
    EXPECT_EQ(m_displays->created.size(), 1u);
    sheet->close();
}

// The fields show the size that was made, and keep it for the next display.
TEST_F(NewDisplayFormTest, ACustomSizeIsClampedWhenAddedAndTheFieldsShowIt)
{
    // Width and height are clamped separately. 9000 × -5 becomes 8192 × 240, 100 × 100 is raised
    // to 320 × 240, and 1000 × 700 lies within the limits and stays.
    const struct {
        int width, height, madeWidth, madeHeight;
    } cases[] = {
        {100, 100, 320, 240},
        {9000, -5, 8192, 240},
        {1000, 700, 1000, 700},
    };
    // One page serves all the cases, so the displays pile up and the newest is at the back of the
    // list.
    ContentView& view = make();
    for (const auto& c : cases) {
        // The spaces around the name are trimmed. All the displays end up as "Stage", so a typed
        // name that repeats is neither refused nor numbered.
        view.fields().setValues(
            {QStringLiteral(" Stage "), DisplaySettingsRules::customPresetIndex, c.width, c.height, 60});
        clickAdd();
        const DisplayConfig& config = m_manager->displays().back()->config();
        EXPECT_EQ(config.name, QStringLiteral("Stage"));
        EXPECT_EQ(config.width, c.madeWidth);
        EXPECT_EQ(config.height, c.madeHeight);
        EXPECT_EQ(view.fields().values().customWidth, c.madeWidth);
        EXPECT_EQ(view.fields().values().customHeight, c.madeHeight);
        EXPECT_EQ(view.fields().values().presetIndex, DisplaySettingsRules::customPresetIndex);
    }
    EXPECT_EQ(m_manager->displays().size(), std::size(cases));
}

TEST_F(NewDisplayFormTest, CopyMenuListsTheMonitorsOrSaysThereAreNone)
{
    ContentView& view = make();
    EXPECT_EQ(menuTexts(view.copyButton().menu()), QStringList{"No other monitors connected"});
    // The entry is only a message, so it must not be possible to choose it.
    EXPECT_FALSE(view.copyButton().menu()->actions()[0]->isEnabled());

    OnlineDisplay panel;
    panel.number = 42;
    // A name as a monitor may report it: its signs stay text.
    panel.screenName = QStringLiteral("Studio & Co %2");
    panel.modes = {{2560, 1440, 59.94, true}};
    panel.currentMode = panel.modes[0];
    panel.pixelSize = QSize(2560, 1440);
    m_queries->online = std::vector<OnlineDisplay>{panel};
    view.refreshFacts();
    // Fetched again after the refresh, so the test does not rely on the earlier menu object still
    // being in use.
    QMenu* menu = view.copyButton().menu();
    // Qt takes a single & in an action's text as the mark of a shortcut key, so it is doubled to
    // show as itself. The %2 must also survive: text put in by one arg() call is searched again by
    // the next.
    ASSERT_EQ(menuTexts(menu), QStringList{"Studio && Co %2 — 2560 × 1440 @ 59.94 Hz"});
    menu->actions()[0]->trigger();
    ASSERT_EQ(m_manager->displays().size(), 1u);
    // The display takes the monitor's own name, not the menu text with its doubled sign.
    EXPECT_EQ(m_manager->displays()[0]->config().name, QStringLiteral("Studio & Co %2"));
}
