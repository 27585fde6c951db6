#include "ui/ContentView.h"

#include "manager/DisplayManager.h"
#include "model/DisplayConfigCodec.h"
#include "model/SettingsKeys.h"
#include "ui/AppCommands.h"
#include "ui/CaptionLabel.h"
#include "ui/DisplayRow.h"
#include "ui/DisplaySettingsRules.h"
#include "ui/EditDisplaySheet.h"
#include "ui/MainWindow.h"
#include "ui/NoticePanel.h"
#include "ui/PermissionBanner.h"
#include "ui/Translations.h"
#include "ui/UndoBar.h"

#include "FakeDisplayQueryService.h"
#include "FakeVirtualDisplayService.h"
#include "FakeWakeNotifier.h"
#include "ManualScheduler.h"
#include "ScriptedCaptureService.h"

#include <algorithm>
#include <map>
#include <ostream>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// A main window's content over a manager of fakes; no preview windows open (no pointer service).
class ContentViewTest : public ::testing::Test {
protected:
    ContentView& make(const std::vector<DisplayConfig>& saved = {}, bool permitted = true,
                      std::function<bool(const DisplayDescriptor&)> refuse = nullptr)
    {
        auto store = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.json")));
        store->setData(SettingsKeys::savedDisplays, *DisplayConfigCodec::encodeList(saved));
        auto scheduler = std::make_unique<test::ManualScheduler>();
        m_scheduler = scheduler.get();
        auto displays = std::make_unique<test::FakeVirtualDisplayService>();
        m_displays = displays->state();
        m_displays->refuse = std::move(refuse);
        auto queries = std::make_unique<test::FakeDisplayQueryService>();
        m_queries = queries->state();
        auto capture = std::make_unique<test::ScriptedCaptureService>(*scheduler);
        m_capture = capture->state();
        m_capture->permitted = permitted;
        m_manager = std::make_unique<DisplayManager>(DisplayManager::Services{
            .store = std::move(store),
            .scheduler = std::move(scheduler),
            .displayService = std::move(displays),
            .displayQueries = std::move(queries),
            .captureService = std::move(capture),
            .wakeNotifier = std::make_unique<test::FakeWakeNotifier>(),
            .backend = m_backend,
        });
        m_scheduler->runPending();
        m_view = std::make_unique<ContentView>(*m_manager);
        m_view->show();
        return *m_view;
    }

    QLineEdit& nameField() const { return *m_view->findChild<QLineEdit*>(QStringLiteral("name")); }

    void clickAdd() const { m_view->findChild<QPushButton*>(QStringLiteral("add"))->click(); }

    /// The rows as the list shows them, once the replaced ones are gone.
    QList<DisplayRow*> rows() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<DisplayRow*> found = m_view->findChildren<DisplayRow*>();
        std::sort(found.begin(), found.end(), [](DisplayRow* a, DisplayRow* b) { return a->y() < b->y(); });
        return found;
    }

    QStringList menuTexts(QMenu* menu) const
    {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
        return texts;
    }

    QTemporaryDir m_dir;
    BackendDescription m_backend{QStringLiteral("X11"), {}, {}, false, {}};
    test::ManualScheduler* m_scheduler = nullptr;
    std::shared_ptr<test::FakeVirtualDisplayService::State> m_displays;
    std::shared_ptr<test::FakeDisplayQueryService::State> m_queries;
    std::shared_ptr<test::ScriptedCaptureService::State> m_capture;
    std::unique_ptr<DisplayManager> m_manager;
    std::unique_ptr<ContentView> m_view;
};

DisplayConfig record(const QString& name, std::int64_t width, std::int64_t height, double rate,
                     std::uint32_t serial)
{
    return DisplayConfig{QUuid::createUuid(), name, width, height, rate, serial, {}, {}, {}, {}};
}

} // namespace

TEST_F(ContentViewTest, AddWithoutANameNumbersTheDisplaysAndKeepsTheForm)
{
    ContentView& view = make();
    EXPECT_EQ(nameField().placeholderText(), QStringLiteral("Virtual_LCD_(1)"));
    clickAdd();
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
    EXPECT_EQ(nameField().placeholderText(), QStringLiteral("Virtual_LCD_(3)"));
    EXPECT_EQ(view.fields().values().presetIndex, 1);
}

// Neither the form's Add nor the sheet's Save makes anything of a name that is not valid Unicode:
// the reason is under the field, and the name stays there to be corrected.
TEST_F(ContentViewTest, ANameThatIsNotValidUnicodeIsNeitherAddedNorSavedAndStays)
{
    ContentView& view = make({record("Wide", 2560, 1440, 60, 1)});
    const QString broken = QString(QChar(0xD800)) + u'x';
    nameField().insert(broken);
    clickAdd();
    EXPECT_EQ(m_manager->listedDisplays().size(), 1u);
    EXPECT_EQ(m_displays->created.size(), 1u);
    EXPECT_EQ(nameField().text(), broken);
    EXPECT_TRUE(view.fields().nameProblem());

    view.edit(m_manager->displays()[0]->config());
    EditDisplaySheet* sheet = view.editSheet();
    ASSERT_TRUE(sheet);
    auto* sheetName = sheet->findChild<QLineEdit*>(QStringLiteral("name"));
    sheetName->selectAll();
    sheetName->insert(broken);
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
        if (button->text() == u"Save")
            button->click();
    }
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheetName->text(), broken);
    m_scheduler->advance(DisplayManager::recreateDelay);
    ASSERT_EQ(m_manager->displays().size(), 1u);
    EXPECT_EQ(m_manager->displays()[0]->config().name, QStringLiteral("Wide"));
    EXPECT_EQ(m_displays->created.size(), 1u);
    sheet->close();
}

TEST_F(ContentViewTest, ACustomSizeIsClampedWhenAdded)
{
    ContentView& view = make();
    view.fields().setValues(
        {QStringLiteral(" Stage "), DisplaySettingsRules::customPresetIndex, 100, 100, 60});
    clickAdd();
    ASSERT_EQ(m_manager->displays().size(), 1u);
    const DisplayConfig& config = m_manager->displays()[0]->config();
    EXPECT_EQ(config.name, QStringLiteral("Stage"));
    EXPECT_EQ(config.width, 320);
    EXPECT_EQ(config.height, 240);
    // The custom size stays for the next display.
    EXPECT_EQ(view.fields().values().customWidth, 100);
}

TEST_F(ContentViewTest, RowsHaveDividersOnlyBetweenThemAndTheTileButtonNeedsDisplays)
{
    ContentView& view = make();
    EXPECT_FALSE(view.tileButton().isEnabled());
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("empty")));

    m_displays->nextID = 7;
    m_displays->serverNames[7] = QStringLiteral("VIRTUAL-7");
    m_displays->geometries[7] = QRect(1920, 0, 1920, 1080);
    for (int i = 0; i < 3; ++i)
        clickAdd();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<DisplayRow*> rows = view.findChildren<DisplayRow*>();
    ASSERT_EQ(rows.size(), 3);
    // One divider under the switches, then one between each two rows.
    EXPECT_EQ(view.findChildren<QFrame*>(QStringLiteral("divider")).size(), 1 + 2);
    EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("empty")));
    EXPECT_TRUE(view.tileButton().isEnabled());
    const QLabel* details = rows[0]->findChild<QLabel*>(QStringLiteral("details"));
    EXPECT_EQ(details->text(), QStringLiteral("1920 × 1080 @ 60 Hz · \u2068VIRTUAL-7\u2069 at 1920, 0"));
    const QLabel* kind = rows[0]->findChild<QLabel*>(QStringLiteral("kind"));
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->text(), QStringLiteral("Only for programs that read monitors"));
    EXPECT_EQ(kind->toolTip(), DisplayRow::kindExplanation(DisplayKind::Monitor));
    // On one line, however little room the row leaves it.
    QCoreApplication::processEvents();
    EXPECT_LT(details->sizeHint().height(), 2 * details->fontMetrics().lineSpacing());
    EXPECT_GE(details->width(), details->fontMetrics().horizontalAdvance(details->text()));

    // Remove goes at once, without asking.
    for (QToolButton* button : rows[1]->findChildren<QToolButton*>()) {
        if (button->toolTip() == QStringLiteral("Remove"))
            button->click();
    }
    EXPECT_EQ(m_manager->displays().size(), 2u);
}

// A saved display that could not be created is listed with why, and Retry makes it live.
TEST_F(ContentViewTest, ADisplayThatCouldNotBeCreatedShowsWhyAndCanBeRetried)
{
    ContentView& view =
        make({record("Wall", 2560, 1440, 60, 1)}, true, [](const DisplayDescriptor&) { return true; });
    QList<DisplayRow*> rows = view.findChildren<DisplayRow*>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("details"))->text(),
              QStringLiteral("2560 × 1440 @ 60 Hz · Not created"));
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("problem"))->text(),
              QStringLiteral("The screen has no room left for it and cannot grow."));
    EXPECT_FALSE(rows[0]->findChild<QPushButton*>(QStringLiteral("preview")));
    EXPECT_FALSE(view.tileButton().isEnabled()); // nothing live to tile

    m_displays->refuse = nullptr;
    rows[0]->findChild<QPushButton*>(QStringLiteral("retry"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rows = view.findChildren<DisplayRow*>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0]->display());
    EXPECT_TRUE(rows[0]->findChild<QPushButton*>(QStringLiteral("preview")));
    EXPECT_FALSE(rows[0]->findChild<QLabel*>(QStringLiteral("problem")));
    EXPECT_TRUE(view.tileButton().isEnabled());
}

TEST_F(ContentViewTest, ManyDisplaysThatCouldNotBeCreatedAreCountedBeyondTheirRows)
{
    std::vector<DisplayConfig> saved{record("Live", 1920, 1080, 60, 1)};
    for (std::uint32_t i = 0; i < ContentView::maximumUnavailableRows + 5; ++i)
        saved.push_back(record(QStringLiteral("Wall %1").arg(i), 8192, 8192, 60, i + 2));
    ContentView& view = make(
        saved, true, [](const DisplayDescriptor& d) { return d.name.startsWith(QStringLiteral("Wall")); });
    EXPECT_EQ(view.findChildren<DisplayRow*>().size(), int(ContentView::maximumUnavailableRows) + 1);
    const auto* more = view.findChild<QLabel*>(QStringLiteral("moreUnavailable"));
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->text().startsWith(QStringLiteral("5 more saved displays could not be created")));
    EXPECT_EQ(m_manager->listedDisplays().size(), saved.size()); // all of them are kept
}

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
    m_manager = std::make_unique<DisplayManager>(
        DisplayManager::Services{.store = std::move(store),
                                 .scheduler = std::move(scheduler),
                                 .displayService = std::make_unique<test::FakeVirtualDisplayService>()});
    ContentView view(*m_manager);
    view.show();
    EXPECT_FALSE(view.restoreNoticesPanel().isVisible());
    m_scheduler->runPending();
    ASSERT_TRUE(view.restoreNoticesPanel().isVisible());
    EXPECT_EQ(view.restoreNoticesPanel().texts(), m_manager->restoreNotices());
    const QList<QLabel*> paragraphs = view.restoreNoticesPanel().findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(paragraphs.begin(), paragraphs.end(), [](QLabel* label) {
        return label->text().contains(QStringLiteral("settings.json")) &&
               (label->textInteractionFlags() & Qt::TextSelectableByMouse);
    }));
    view.restoreNoticesPanel().findChild<QPushButton*>(QStringLiteral("dismiss"))->click();
    EXPECT_FALSE(view.restoreNoticesPanel().isVisible());

    // A save that fails (here: the unreadable file cannot be moved aside, its folder being gone)
    // is shown while saving fails.
    EXPECT_FALSE(view.saveProblemPanel().isVisible());
    ASSERT_TRUE(m_dir.remove());
    QFile blocker(m_dir.path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder was
    blocker.close();
    m_manager->setShowBorders(true);
    EXPECT_TRUE(view.saveProblemPanel().isVisible());
    ASSERT_TRUE(QFile::remove(m_dir.path()));
    ASSERT_TRUE(QDir().mkpath(m_dir.path()));
    m_manager->setShowBorders(false);
    EXPECT_FALSE(view.saveProblemPanel().isVisible());
}

// A name is shown isolated (its direction marks cannot reorder the row), without control characters,
// and cut with "…" to the room the row has, the whole of it then in the tooltip; it is stored as typed.
TEST_F(ContentViewTest, NamesAreShownIsolatedAndCutToTheirRoom)
{
    const QString reversed =
        QStringLiteral("abc") + QChar(0x202E) + QStringLiteral("def") + QChar(0) + QStringLiteral("g");
    const QString tooLong(200, QLatin1Char('W'));
    ContentView& view = make({record("Plain", 1920, 1080, 60, 1)});
    m_manager->addNewDisplay(reversed, 1280, 720, 60);
    m_manager->addNewDisplay(tooLong, 1280, 720, 60);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.resize(460, view.sizeHint().height());
    view.show();
    QCoreApplication::processEvents();
    std::map<QString, const QLabel*> names;
    for (const DisplayRow* row : view.findChildren<DisplayRow*>()) {
        const auto* label = row->findChild<QLabel*>(QStringLiteral("name"));
        names[label->toolTip().isEmpty() ? label->text() : label->toolTip()] = label;
    }
    ASSERT_EQ(names.size(), 3u);
    const QString isolate = QString(QChar(0x2068)), pop = QString(QChar(0x2069));
    EXPECT_EQ(names.at(isolate + QStringLiteral("Plain") + pop)->text(),
              isolate + QStringLiteral("Plain") + pop);
    ASSERT_TRUE(names.count(reversed)) << "the whole name is the tooltip";
    EXPECT_EQ(names.at(reversed)->text(), isolate + QStringLiteral("abcdefg") + pop);
    ASSERT_TRUE(names.count(tooLong));
    const QLabel* cut = names.at(tooLong);
    EXPECT_TRUE(cut->text().endsWith(QStringLiteral("…") + pop)) << cut->text().toStdString();
    EXPECT_LE(cut->width(), view.width());
    EXPECT_EQ(m_manager->displays()[1]->config().name, reversed) << "stored as typed";
}

// The details name the display as the server does and say where the server has it, leaving out
// what it does not tell; the name is outside text, shown isolated, cut and without control characters.
TEST_F(ContentViewTest, DetailsNameTheRateAndWhereTheServerHasTheDisplay)
{
    const DisplayConfig odd = record("Odd", 1920, 1080, 59.94, 1);
    const QString size = QStringLiteral("1920 × 1080 @ 59.94 Hz");
    const auto isolated = [](const QString& text) { return QChar(0x2068) + text + QChar(0x2069); };
    struct Case {
        QString serverName;
        std::optional<QRect> geometry;
        QString expected;
    };
    const Case cases[] = {
        {"DP-1", QRect(1920, 0, 1920, 1080), size + " · " + isolated("DP-1") + " at 1920, 0"},
        {"Meta-2", QRect(-1280, 360, 1280, 720), size + " · " + isolated("Meta-2") + " at -1280, 360"},
        {"DP-1", std::nullopt, size + " · " + isolated("DP-1")},
        {"", QRect(0, 1080, 1920, 1080), size + " · At 0, 1080"},
        {"", std::nullopt, size},
        {QStringLiteral("A\u202E%1\nB"), QRect(5, 6, 7, 8), size + " · " + isolated("A%1B") + " at 5, 6"},
        {QStringLiteral("\n\t"), std::nullopt, size},
        {QString(40, u'W'), std::nullopt, size + " · " + isolated(QString(24, u'W') + "…")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayRow::details(odd, c.serverName, c.geometry), c.expected) << c.expected.toStdString();
}

// A row asks again where its display is when the screens change, and stays the same row.
TEST_F(ContentViewTest, ARowFollowsItsDisplayWhenTheScreensChange)
{
    ContentView& view = make({record("Side", 1920, 1080, 60, 1)});
    const std::uint32_t id = m_manager->displays()[0]->displayID();
    m_displays->serverNames[id] = QStringLiteral("VIRTUAL-1");
    const DisplayRow* row = view.findChild<DisplayRow*>();
    ASSERT_TRUE(row);
    const QLabel* details = row->findChild<QLabel*>(QStringLiteral("details"));
    QScreen* screen = QGuiApplication::primaryScreen();
    for (const QPoint place : {QPoint(1920, 0), QPoint(0, 1080)}) {
        m_displays->geometries[id] = QRect(place, QSize(1920, 1080));
        emit screen->geometryChanged(screen->geometry());
        m_scheduler->runPending();
        EXPECT_EQ(details->text(), QStringLiteral("1920 × 1080 @ 60 Hz · \u2068VIRTUAL-1\u2069 at %1, %2")
                                       .arg(place.x())
                                       .arg(place.y()));
    }
    EXPECT_EQ(view.findChildren<DisplayRow*>(), QList<DisplayRow*>{const_cast<DisplayRow*>(row)});
}

TEST_F(ContentViewTest, ARowSaysWhoCanUseItsDisplay)
{
    ContentView& view = make({record("Plain", 1920, 1080, 60, 1)});
    m_displays->kindOfNew = DisplayKind::Output;
    m_manager->addNewDisplay(QStringLiteral("Real"), 1280, 720, 60);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList kinds;
    for (const DisplayRow* row : view.findChildren<DisplayRow*>())
        kinds << row->findChild<QLabel*>(QStringLiteral("kind"))->text();
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{"For every program", "Only for programs that read monitors"}));
}

TEST_F(ContentViewTest, TileMenuListsTheLayoutsAndRemembersTheChoice)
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

TEST_F(ContentViewTest, CopyMenuListsTheMonitorsOrSaysThereAreNone)
{
    ContentView& view = make();
    EXPECT_EQ(menuTexts(view.copyButton().menu()), QStringList{"No other monitors connected"});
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
    QMenu* menu = view.copyButton().menu();
    ASSERT_EQ(menuTexts(menu), QStringList{"Studio && Co %2 — 2560 × 1440 @ 59.94 Hz"});
    menu->actions()[0]->trigger();
    ASSERT_EQ(m_manager->displays().size(), 1u);
    EXPECT_EQ(m_manager->displays()[0]->config().name, QStringLiteral("Studio & Co %2"));
}

TEST_F(ContentViewTest, TheBannerIsShownExactlyWhileCaptureIsRefused)
{
    ContentView& view = make({}, false);
    auto* banner = view.findChild<PermissionBanner*>();
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isVisible());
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
    EXPECT_EQ(start.customWidth, 2560);
    EXPECT_EQ(start.refreshRate, 120);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(m_manager->displays().size(), 1u);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view.edit(m_manager->displays()[0]->config());
    sheet = view.editSheet();
    ASSERT_TRUE(sheet);
    DisplaySettingsFields::Values edited = sheet->fields().values();
    edited.presetIndex = 0; // 1280 × 720 (HD), whatever the custom fields hold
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
    for (const QAbstractButton* button : rows[0]->findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->isEnabled()) << button->toolTip().toStdString();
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
        nameField().setFocus();
        view.edit(m_manager->displays()[0]->config());
        EditDisplaySheet* sheet = view.editSheet();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        auto* sheetName = sheet->findChild<QLineEdit*>(QStringLiteral("name"));
        sheetName->setText(QStringLiteral("Renamed"));
        QWidget* target = sheetName;
        for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String(c.focus))
                target = button;
        }
        target->setFocus();
        QTest::keyClick(target, c.key);
        EXPECT_FALSE(sheet->isVisible());
        m_scheduler->advance(DisplayManager::recreateDelay);
        ASSERT_EQ(m_manager->listedDisplays().size(), 1u);
        EXPECT_EQ(m_manager->listedDisplays()[0].config.name,
                  c.saves ? QStringLiteral("Renamed") : QStringLiteral("Wide"));

        // Where the focus goes back to once the window is active again.
        QCoreApplication::processEvents();
        QWidget* focused = view.focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, Qt::Key_Return);
        m_scheduler->advance(DisplayManager::recreateDelay);
        EXPECT_EQ(m_manager->listedDisplays().size(), 1u) << "a second Return added a display";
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

    rows()[0]->buttons()[2]->click();
    ASSERT_EQ(rows().size(), 1);
    ASSERT_TRUE(view.undoBar().isVisible());
    EXPECT_EQ(view.undoBar().text(), QStringLiteral("“") + QChar(0x2068) + QStringLiteral("abc") +
                                         QChar(0x2069) + QStringLiteral("” removed."));
    m_scheduler->advance(DisplayManager::recreateDelay);
    view.undoBar().undoButton().click();
    ASSERT_EQ(rows().size(), 2);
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
    m_scheduler->advance(DisplayManager::undoPeriod);
    EXPECT_FALSE(view.undoBar().isVisible());
    EXPECT_EQ(rows().size(), 1);
}

// Tab reaches the rows' buttons after the controls above them, row after row, and then the bar
// below them, though the rows are made after the bar.
TEST_F(ContentViewTest, TabGoesThroughEachRowsButtonsInOrder)
{
    ContentView& view =
        make({record("A", 1920, 1080, 60, 1), record("B", 1280, 720, 60, 2), record("C", 1280, 720, 60, 3)});
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    m_manager->removeDisplay(m_manager->displays()[2]->config().id);
    QCoreApplication::processEvents(); // the new rows are shown on the next turn
    std::vector<QWidget*> expected;
    for (DisplayRow* row : rows())
        expected.insert(expected.end(), row->buttons().begin(), row->buttons().end());
    expected.push_back(&view.undoBar().undoButton());
    view.tileButton().setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> reached;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(reached, expected);
    // The scrolling area around the rows is no stop of its own.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &nameField());
}

struct RowKeyCase {
    int button; // 0 Preview, 1 Edit, 2 Remove
    Qt::Key key;
};

void PrintTo(const RowKeyCase& c, std::ostream* os)
{
    *os << "button " << c.button << (c.key == Qt::Key_Delete ? ", Delete" : ", F2");
}

class ContentViewRowKeyTest : public ContentViewTest, public ::testing::WithParamInterface<RowKeyCase> {};

// Delete and F2 act on the row the focus is in, which is marked, whichever of its buttons has it.
TEST_P(ContentViewRowKeyTest, DeleteRemovesAndF2EditsTheFocusedRow)
{
    const RowKeyCase& c = GetParam();
    ContentView& view = make({record("A", 1920, 1080, 60, 1), record("B", 1280, 720, 60, 2)});
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const QList<DisplayRow*> before = rows();
    before[1]->buttons()[c.button]->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(before[1]->hasFocusWithin());
    EXPECT_FALSE(before[0]->hasFocusWithin());
    const DisplayConfig focused = m_manager->displays()[1]->config();

    QTest::keyClick(QApplication::focusWidget(), c.key);
    if (c.key == Qt::Key_Delete) {
        ASSERT_EQ(m_manager->displays().size(), 1u);
        EXPECT_EQ(m_manager->displays()[0]->config().name, QStringLiteral("A"));
        EXPECT_EQ(m_manager->undoableRemoval(), focused);
        // The focus stays in the list, on the row that took the removed one's place.
        EXPECT_EQ(QApplication::focusWidget(), rows()[0]->buttons()[c.button]);
    } else {
        ASSERT_TRUE(view.editSheet());
        EXPECT_EQ(view.editSheet()->config(), focused);
        EXPECT_EQ(m_manager->displays().size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, ContentViewRowKeyTest,
                         ::testing::Values(RowKeyCase{0, Qt::Key_Delete}, RowKeyCase{1, Qt::Key_Delete},
                                           RowKeyCase{2, Qt::Key_Delete}, RowKeyCase{0, Qt::Key_F2},
                                           RowKeyCase{1, Qt::Key_F2}, RowKeyCase{2, Qt::Key_F2}));

TEST_F(ContentViewTest, UpAndDownMoveBetweenRowsToTheSameButton)
{
    ContentView& view = make({record("A", 1920, 1080, 60, 1), record("B", 1280, 720, 60, 2)});
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const QList<DisplayRow*> list = rows();
    list[0]->buttons()[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list[1]->buttons()[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // the last row stays
    EXPECT_EQ(QApplication::focusWidget(), list[1]->buttons()[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), list[0]->buttons()[1]);
}

// Each letter leads to one control of the main window, in English and in each catalogue; a row's
// buttons repeat from row to row, where the letter moves the focus from one to the next.
TEST_F(ContentViewTest, NoTwoControlsOfTheMainWindowShareAMnemonic)
{
    for (const char* locale : {"en_US", "de_DE"}) {
        Translations::install(*qApp, QLocale(QString::fromLatin1(locale)));
        make({record("Live", 1920, 1080, 60, 1), record("Wall", 8192, 8192, 60, 2)}, false,
             [](const DisplayDescriptor& d) { return d.name == QStringLiteral("Wall"); });
        m_manager->removeDisplay(m_manager->displays()[0]->config().id); // the bar and its Undo
        m_manager->addNewDisplay(QStringLiteral("Live"), 1920, 1080, 60);
        AppCommands commands(*m_manager);
        SettingsStore state(m_dir.filePath(QStringLiteral("state.json")));
        MainWindow window(*m_manager, commands, state);
        // The window's letters, then each menu's, which count only while it is open.
        std::vector<QStringList> scopes(1);
        for (const QAction* menu : window.menuBar()->actions())
            scopes[0] << menu->text();
        for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
            scopes[0] << button->text();
        for (const QMenu* menu : window.findChildren<QMenu*>()) {
            scopes.emplace_back();
            for (const QAction* item : menu->actions())
                scopes.back() << item->text();
        }
        for (const QStringList& texts : scopes) {
            std::map<QKeySequence, QString> seen;
            for (const QString& text : texts) {
                const QKeySequence key = QKeySequence::mnemonic(text);
                if (key.isEmpty())
                    continue;
                const auto [it, added] = seen.emplace(key, text);
                EXPECT_TRUE(added) << locale << ": " << text.toStdString() << " and "
                                   << it->second.toStdString();
            }
        }
        EXPECT_GE(scopes[0].filter(QStringLiteral("&")).size(), 14) << locale; // menus, forms, rows, bar
    }
    Translations::uninstall(*qApp);
}
