#include "ui/ContentView.h"

#include "ui/AppCommands.h"
#include "ui/CaptionLabel.h"
#include "ui/DisplayRow.h"
#include "ui/EditDisplaySheet.h"
#include "ui/MainWindow.h"
#include "ui/NoticePanel.h"
#include "ui/PermissionBanner.h"
#include "ui/Translations.h"
#include "ui/UndoBar.h"

#include "MainPageFixture.h"

#include <algorithm>
#include <map>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace lumbra;
using lumbra::test::record;

using ContentViewTest = test::MainPageTest;

// Does without make(), which would store a valid list and run the queued work before there is a
// view. Here the file is broken on purpose, and the view exists first so that it can be seen to
// react when the notices arrive.
TEST_F(ContentViewTest, SettingsProblemsAreShownUntilTheyAreOverOrDismissed)
{
    // A settings file that is not JSON is told at start, in words the user can select and copy.
    QFile file(m_dir.filePath(QStringLiteral("settings.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not json");
    file.close();
    auto store = std::make_unique<SettingsStore>(file.fileName());
    auto scheduler = std::make_unique<test::ManualScheduler>();
    m_scheduler = scheduler.get();
    // Three services are given and the others are left at their defaults, as this test needs
    // neither monitors nor capture.
    m_manager = std::make_unique<DisplayManager>(
        DisplayManager::Services{.store = std::move(store),
                                 .scheduler = std::move(scheduler),
                                 .displayService = std::make_unique<test::FakeVirtualDisplayService>()});
    // A local variable, so it is destroyed at the end of the test, before the fixture's manager
    // that it refers to.
    ContentView view(*m_manager);
    view.show();
    // Nothing is shown yet, because the manager comes up with its notices in the work it has
    // queued, which runs in the next step.
    EXPECT_FALSE(view.restoreNoticesPanel().isVisible());
    m_scheduler->runPending();
    ASSERT_TRUE(view.restoreNoticesPanel().isVisible());
    EXPECT_EQ(view.restoreNoticesPanel().texts(), m_manager->restoreNotices());
    const QList<QLabel*> paragraphs = view.restoreNoticesPanel().findChildren<QLabel*>();
    // One label has to meet both conditions: naming the file in one paragraph while another is
    // selectable would not let the user copy the file's name.
    EXPECT_TRUE(std::any_of(paragraphs.begin(), paragraphs.end(), [](QLabel* label) {
        return label->text().contains(QStringLiteral("settings.json")) &&
               (label->textInteractionFlags() & Qt::TextSelectableByMouse);
    }));
    view.restoreNoticesPanel().findChild<QPushButton*>(QStringLiteral("dismiss"))->click();
    EXPECT_FALSE(view.restoreNoticesPanel().isVisible());

    // A save that fails (here: the unreadable file cannot be moved aside, its folder being gone)
    // is shown while saving fails.
    EXPECT_FALSE(view.saveProblemPanel().isVisible());
    // Removing the folder alone would not do if saving could create it again. A plain file at the
    // same path prevents that as well, since no folder can be made where a file stands.
    ASSERT_TRUE(m_dir.remove());
    QFile blocker(m_dir.path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder was
    blocker.close();
    // The setting itself does not matter here; it is changed because a change makes the manager
    // save.
    m_manager->setShowBorders(true);
    EXPECT_TRUE(view.saveProblemPanel().isVisible());
    // With the folder back the cause is gone, but the panel learns of it from the next save.
    // Setting the borders to false is a real change from true and brings that save about, after
    // which the panel hides without being dismissed.
    ASSERT_TRUE(QFile::remove(m_dir.path()));
    ASSERT_TRUE(QDir().mkpath(m_dir.path()));
    m_manager->setShowBorders(false);
    EXPECT_FALSE(view.saveProblemPanel().isVisible());
}

TEST_F(ContentViewTest, TheBannerIsShownExactlyWhileCaptureIsRefused)
{
    ContentView& view = make({}, false);
    auto* banner = view.findChild<PermissionBanner*>();
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isVisible());
    // As with the monitors, the permission is looked up anew when the facts are refreshed, and
    // that alone hides the banner.
    m_capture->permitted = true;
    view.refreshFacts();
    EXPECT_FALSE(banner->isVisible());
}

// What the capture service says when it refuses reaches the banner, on each look again.
TEST_F(ContentViewTest, TheBannerSaysWhatTheCaptureServiceSays)
{
    ContentView& view = make({}, false);
    auto* advice = view.findChild<PermissionBanner*>()->findChild<QLabel*>(QStringLiteral("advice"));
    ASSERT_TRUE(advice);
    for (const QString& words :
         {QStringLiteral("Start it from a trusted session."), QStringLiteral("Allow screen casting.")}) {
        m_capture->refusal = CaptureAccess::refused(words);
        view.refreshFacts();
        EXPECT_EQ(advice->text(), words);
    }
}

// The sheet starts on the matched preset; Save hands over the preset's size, Esc nothing.
TEST_F(ContentViewTest, TheEditSheetStartsFromTheDisplayAndSavesThroughTheManager)
{
    ContentView& view = make({record("Wide", 2560, 1440, 120, 1)});
    view.edit(m_manager->displays()[0]->config());
    EditDisplaySheet* sheet = view.editSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width(), EditDisplaySheet::sheetWidth);
    EXPECT_EQ(view.width(), ContentView::contentWidth);
    const DisplaySettingsFields::Values start = sheet->fields().values();
    EXPECT_EQ(start.presetIndex, 3); // 2560 × 1440 (WQHD)
    // The custom fields are filled with the display's size even though a preset matches, so
    // switching to a custom size starts from what the display has.
    EXPECT_EQ(start.customWidth, 2560);
    EXPECT_EQ(start.refreshRate, 120);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(m_manager->displays().size(), 1u);

    // Lets a closed sheet go before the next one is opened, so that the second half works on a new
    // sheet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.edit(m_manager->displays()[0]->config());
    sheet = view.editSheet();
    ASSERT_TRUE(sheet);
    DisplaySettingsFields::Values edited = sheet->fields().values();
    // The custom width still says 2560 at this point. The result further down is 1280 × 720, so
    // the preset wins.
    edited.presetIndex = 0; // 1280 × 720 (HD), whatever the custom fields hold
    // An emptied name means no change of name here, which is why the display is still called
    // "Wide" in the end, and not numbered as a new one would be.
    edited.name.clear();
    sheet->fields().setValues(edited);
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_TRUE(m_manager->displays().empty()); // ended, made again shortly
    // Meanwhile its row stays, saying so, with nothing to click.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("empty")));
    const QList<DisplayRow*> rows = view.findChildren<DisplayRow*>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0]->isApplying());
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("details"))->text(),
              QStringLiteral("Applying the new settings…"));
    // The display does not exist during the delay, so a click on Preview, Edit or Remove would
    // have nothing to act on.
    for (const QAbstractButton* button : rows[0]->findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->isEnabled()) << button->toolTip().toStdString();
    // Saving ends the display at once and creates it again after this delay, which passes on the
    // manual scheduler without any waiting.
    m_scheduler->advance(DisplayManager::recreateDelay);
    ASSERT_EQ(m_manager->displays().size(), 1u);
    const DisplayConfig& config = m_manager->displays()[0]->config();
    EXPECT_EQ(config.width, 1280);
    EXPECT_EQ(config.height, 720);
    EXPECT_EQ(config.name, QStringLiteral("Wide"));
}

// One quiet line tells what serves the displays, what it cannot do and how the reset shortcut
// fares; the forms say that the identity goes unused only where it does.
TEST_F(ContentViewTest, TheBackendLineAndTheFormsSayWhatTheBackendCannotDo)
{
    m_backend = {QStringLiteral("GNOME (Wayland)"),
                 QStringLiteral("GNOME ignores their vendor."),
                 QStringLiteral("The shortcut is GNOME's."),
                 true,
                 {}};
    ContentView& gnome = make({record("Wide", 2560, 1440, 120, 1)});
    EXPECT_EQ(
        gnome.backendLine().text(),
        QStringLiteral("Displays: GNOME (Wayland). GNOME ignores their vendor. The shortcut is GNOME's."));
    const auto noteShown = [](const DisplaySettingsFields& fields) {
        return fields.findChild<QLabel*>(QStringLiteral("identityNote"))->isVisible();
    };
    EXPECT_TRUE(noteShown(gnome.fields()));
    gnome.edit(m_manager->displays()[0]->config());
    ASSERT_TRUE(gnome.editSheet());
    EXPECT_TRUE(noteShown(gnome.editSheet()->fields()));
    gnome.editSheet()->close();

    m_backend = {QStringLiteral("X11"), {}, {}, false, QStringLiteral("Placed to the right.")};
    ContentView& x11 = make({record("Wide", 2560, 1440, 120, 1)});
    EXPECT_EQ(x11.backendLine().text(), QStringLiteral("Displays: X11."));
    const auto* placement = x11.findChild<QLabel*>(QStringLiteral("placement"));
    ASSERT_TRUE(placement);
    EXPECT_TRUE(placement->text().startsWith(QStringLiteral("Placed to the right. ")));
    EXPECT_FALSE(noteShown(x11.fields()));
    x11.edit(m_manager->displays()[0]->config());
    ASSERT_TRUE(x11.editSheet());
    EXPECT_FALSE(noteShown(x11.editSheet()->fields()));

    // Where nothing serves the displays, the line is only what cannot be done, and nothing is said
    // of where displays go.
    m_backend = {{}, QStringLiteral("No display server can be reached."), {}, false, {}};
    EXPECT_FALSE(make().findChild<QLabel*>(QStringLiteral("placement")));
    EXPECT_EQ(ContentView::backendText(
                  {{}, QStringLiteral("This desktop cannot get virtual displays yet."), {}, false, {}}),
              QStringLiteral("This desktop cannot get virtual displays yet."));
}

// In the edit sheet Return saves once from a field, presses a focused button, and Esc cancels;
// a Return after the sheet closed adds nothing, though the form had the focus before.
TEST_F(ContentViewTest, ReturnAndEscapeInTheEditSheetDoWhatTheFocusSays)
{
    // One key press with the focus on a given widget, and whether the display should end up
    // renamed. Return on Cancel must not save, so the focused button comes before the sheet's
    // default one, while Esc cancels even from Save.
    struct Case {
        const char* focus; // "field", "Save" or "Cancel"
        Qt::Key key;
        bool saves;
    };
    const Case cases[] = {
        {"field", Qt::Key_Return, true},  {"Save", Qt::Key_Return, true},  {"Cancel", Qt::Key_Return, false},
        {"field", Qt::Key_Escape, false}, {"Save", Qt::Key_Escape, false}, {"field", Qt::Key_Enter, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.focus << " " << c.key);
        ContentView& view = make({record("Wide", 2560, 1440, 120, 1)});
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        // The form's name field had the focus last, so it can get it back when the sheet closes.
        // That is the dangerous case, because Return in this field adds a display.
        nameField().setFocus();
        view.edit(m_manager->displays()[0]->config());
        EditDisplaySheet* sheet = view.editSheet();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        auto* sheetName = sheet->findChild<QLineEdit*>(QStringLiteral("name"));
        sheetName->setText(QStringLiteral("Renamed"));
        QWidget* target = sheetName;
        // "field" matches no button, so the target stays the line edit. The whole text is
        // compared: a button text with a mnemonic sign in it would not be found, and the case
        // would quietly test the field instead.
        for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String(c.focus))
                target = button;
        }
        target->setFocus();
        QTest::keyClick(target, c.key);
        EXPECT_FALSE(sheet->isVisible());
        // A saved change is recreated after this delay; for the cancelled cases it passes without
        // effect.
        m_scheduler->advance(DisplayManager::recreateDelay);
        ASSERT_EQ(m_manager->listedDisplays().size(), 1u);
        EXPECT_EQ(m_manager->listedDisplays()[0].config.name,
                  c.saves ? QStringLiteral("Renamed") : QStringLiteral("Wide"));

        // Where the focus goes back to once the window is active again.
        QCoreApplication::processEvents();
        // Asks the view for its own focus widget, which it remembers even while its window is not
        // the active one. QApplication::focusWidget() could be null at this moment.
        QWidget* focused = view.focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, Qt::Key_Return);
        m_scheduler->advance(DisplayManager::recreateDelay);
        EXPECT_EQ(m_manager->listedDisplays().size(), 1u) << "a second Return added a display";
        // The sheet pointer may be null by now or belong to a hidden sheet; either is right, as
        // long as the second Return opened none.
        EXPECT_FALSE(view.editSheet() && view.editSheet()->isVisible());
    }
}

// Remove offers Undo for a while in a bar that names the display as names are shown elsewhere.
TEST_F(ContentViewTest, TheUndoBarNamesTheRemovedDisplayAndBringsItsRowBack)
{
    const QString name = QStringLiteral("ab") + QChar(0x202E) + QStringLiteral("c");
    ContentView& view = make({record(name, 1920, 1080, 60, 1), record("Desk", 1280, 720, 60, 2)});
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.undoBar().isVisible());
    const QUuid id = rows()[0]->id();

    // The buttons come in the order Preview, Edit, Remove, so index 2 removes the display.
    rows()[0]->buttons()[2]->click();
    ASSERT_EQ(rows().size(), 1);
    ASSERT_TRUE(view.undoBar().isVisible());
    EXPECT_EQ(view.undoBar().text(), QStringLiteral("“") + QChar(0x2068) + QStringLiteral("abc") +
                                         QChar(0x2069) + QStringLiteral("” removed."));
    // The bar has to outlast this delay. Undo is pressed after it, so the display can be created
    // again straight away.
    m_scheduler->advance(DisplayManager::recreateDelay);
    view.undoBar().undoButton().click();
    ASSERT_EQ(rows().size(), 2);
    // The display is back under its old id and in its old place at the top, not added at the end
    // as a new one.
    EXPECT_EQ(rows()[0]->id(), id);
    EXPECT_FALSE(view.undoBar().isVisible());

    // The undo key does the same from anywhere in the window.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    rows()[1]->buttons()[2]->click();
    m_scheduler->advance(DisplayManager::recreateDelay);
    QTest::keySequence(&view, QKeySequence::Undo);
    ASSERT_EQ(rows().size(), 2);

    rows()[1]->buttons()[2]->click();
    // Nobody pressed Undo this time. Once the period is over the bar goes by itself and the
    // removal is final.
    m_scheduler->advance(DisplayManager::undoPeriod);
    EXPECT_FALSE(view.undoBar().isVisible());
    EXPECT_EQ(rows().size(), 1);
}

// The name field claims the undo key for itself; while a removal can be undone it keeps the key
// only for an edit of its own, which it undoes first, and the next press undoes the removal.
TEST_F(ContentViewTest, TheUndoKeyInTheNameFieldUndoesTheRemovalUnlessTheFieldHasAnEditToUndo)
{
    ContentView& view = make({record("Stage", 1920, 1080, 60, 1), record("Desk", 1280, 720, 60, 2)});
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* name = view.findChild<QLineEdit*>(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);

    struct Case {
        const char* typed; // into the field after the removal
        const char* textAfterFirstUndo;
    };
    for (const Case& c : {Case{"", ""}, Case{"Booth", ""}}) {
        SCOPED_TRACE(c.typed);
        rows()[0]->buttons()[2]->click();
        m_scheduler->advance(DisplayManager::recreateDelay);
        ASSERT_EQ(rows().size(), 1);
        name->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(name, QString::fromLatin1(c.typed));

        QTest::keySequence(name, QKeySequence::Undo);
        EXPECT_EQ(name->text(), QString::fromLatin1(c.textAfterFirstUndo));
        if (*c.typed != '\0') {
            EXPECT_EQ(rows().size(), 1) << "the field's own edit goes first";
            QTest::keySequence(name, QKeySequence::Undo);
        }
        EXPECT_EQ(rows().size(), 2);
        EXPECT_FALSE(view.undoBar().isVisible());
    }

    // A spin box claims the key through the line edit inside it.
    auto* preset = view.findChild<QComboBox*>(QStringLiteral("resolution"));
    auto* width = view.findChild<QSpinBox*>(QStringLiteral("width"));
    ASSERT_TRUE(preset && width);
    preset->setCurrentIndex(preset->count() - 1); // Custom
    rows()[0]->buttons()[2]->click();
    m_scheduler->advance(DisplayManager::recreateDelay);
    width->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), width);
    QTest::keySequence(width, QKeySequence::Undo);
    EXPECT_EQ(rows().size(), 2);
}

// Tab reaches the rows' buttons after the controls above them, row after row, and then the bar
// below them, though the rows are made after the bar.
TEST_F(ContentViewTest, TabGoesThroughEachRowsButtonsInOrder)
{
    ContentView& view =
        make({record("A", 1920, 1080, 60, 1), record("B", 1280, 720, 60, 2), record("C", 1280, 720, 60, 3)});
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Makes the undo bar appear, so that its button is there to be reached, and leaves the rows A
    // and B.
    m_manager->removeDisplay(m_manager->displays()[2]->config().id);
    QCoreApplication::processEvents(); // the new rows are shown on the next turn
    std::vector<QWidget*> expected;
    // buttons() is called twice here, so both calls have to refer to the same container for the
    // two iterators to belong together.
    for (DisplayRow* row : rows())
        expected.insert(expected.end(), row->buttons().begin(), row->buttons().end());
    expected.push_back(&view.undoBar().undoButton());
    // The tile button is the last stop above the list, so the first Tab from here should land on
    // the first button of the first row.
    view.tileButton().setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> reached;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Each key goes to the widget that has the focus now, so the loop walks the real focus
        // chain. It takes as many steps as there are expected stops, and a stop too many shows as
        // a difference in the two lists.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(reached, expected);
    // The scrolling area around the rows is no stop of its own.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // After the Undo button the chain starts again at the form's name field, the first stop of the
    // window.
    EXPECT_EQ(QApplication::focusWidget(), &nameField());
}

// Each letter leads to one control of the main window, in English and in each catalogue; a row's
// buttons repeat from row to row, where the letter moves the focus from one to the next.
TEST_F(ContentViewTest, NoTwoControlsOfTheMainWindowShareAMnemonic)
{
    // The scene brings many lettered controls together: a refused capture for the banner, a live
    // row, a failed row with Retry, and the undo bar. It keeps to one row of each kind, because a
    // letter seen twice fails the check even when both texts are equal.
    for (const char* locale : {"en_US", "de_DE"}) {
        // Installed before the widgets are built, so that they take their texts from this
        // catalogue.
        Translations::install(*qApp, QLocale(QString::fromLatin1(locale)));
        make({record("Live", 1920, 1080, 60, 1), record("Wall", 8192, 8192, 60, 2)}, false,
             [](const DisplayDescriptor& d) { return d.name == QStringLiteral("Wall"); });
        m_manager->removeDisplay(m_manager->displays()[0]->config().id); // the bar and its Undo
        m_manager->addNewDisplay(QStringLiteral("Live"), 1920, 1080, 60);
        AppCommands commands(*m_manager);
        // A store of its own in a second file, apart from the manager's settings.
        SettingsStore state(m_dir.filePath(QStringLiteral("state.json")));
        MainWindow window(*m_manager, commands, state);
        // The window's letters, then each menu's, which count only while it is open.
        std::vector<QStringList> scopes(1);
        for (const QAction* menu : window.menuBar()->actions())
            scopes[0] << menu->text();
        for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
            scopes[0] << button->text();
        for (const QMenu* menu : window.findChildren<QMenu*>()) {
            // Each menu gets a new scope, so a letter may occur in two menus, or in a menu and in
            // the window, without counting as a clash.
            scopes.emplace_back();
            for (const QAction* item : menu->actions())
                scopes.back() << item->text();
        }
        for (const QStringList& texts : scopes) {
            std::map<QKeySequence, QString> seen;
            for (const QString& text : texts) {
                // Gives Alt and the letter after a single "&", and an empty sequence for a text
                // that has none or has just the doubled "&&". Comparing the sequences makes "&Add"
                // and "&add" the same.
                const QKeySequence key = QKeySequence::mnemonic(text);
                if (key.isEmpty())
                    continue;
                // emplace leaves an existing entry alone, so on a clash the iterator points to the
                // text that had the letter first, and the message can name both.
                const auto [it, added] = seen.emplace(key, text);
                EXPECT_TRUE(added) << locale << ": " << text.toStdString() << " and "
                                   << it->second.toStdString();
            }
        }
        // Guards against passing for the wrong reason: if the buttons were not found or had lost
        // their letters, there would be no clash to report either.
        EXPECT_GE(scopes[0].filter(QStringLiteral("&")).size(), 14) << locale; // menus, forms, rows, bar
    }
    // The application object is shared by the tests of this program, and the others compare
    // English texts. The checks in the loop are EXPECT and not ASSERT, so a failure there does not
    // return before this line.
    Translations::uninstall(*qApp);
}
