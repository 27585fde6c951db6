#include "MainPageFixture.h"

#include "ui/DisplayListView.h"
#include "ui/UndoBar.h"

#include <map>
#include <ostream>

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace lumbra;
using lumbra::test::record;

using DisplayListViewTest = test::MainPageTest;

TEST_F(DisplayListViewTest, RowsHaveDividersOnlyBetweenThemAndTheTileButtonNeedsDisplays)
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
// An X output's own size is its driver's: the row says where the chosen size is, and only where the
// display says so (a GNOME monitor is of the same kind and says nothing).
TEST_F(DisplayListViewTest, ARowTellsWhereTheChosenSizeIsOnlyForADisplayWhoseServerDoesNotListIt)
{
    ContentView& view = make();
    m_displays->kindOfNew = DisplayKind::Output;
    for (const bool driversSize : {true, false}) {
        m_displays->outputSizeIsDrivers = driversSize;
        clickAdd();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<DisplayRow*> rows = view.findChildren<DisplayRow*>();
        ASSERT_FALSE(rows.empty());
        const QLabel* kind = rows.back()->findChild<QLabel*>(QStringLiteral("kind"));
        ASSERT_TRUE(kind);
        // 1920 × 1080 at 100 pixels per inch, the size a display made from the form reports.
        EXPECT_EQ(kind->toolTip().contains(
                      QStringLiteral("488 × 274 mm, is in its EDID and in the X server's monitor list")),
                  driversSize)
            << kind->toolTip().toStdString();
        EXPECT_TRUE(kind->toolTip().startsWith(DisplayRow::kindExplanation(DisplayKind::Output)));
    }
}

TEST_F(DisplayListViewTest, ADisplayThatCouldNotBeCreatedShowsWhyAndCanBeRetried)
{
    ContentView& view =
        make({record("Wall", 2560, 1440, 60, 1)}, true, [](const DisplayDescriptor&) { return true; });
    QList<DisplayRow*> rows = view.findChildren<DisplayRow*>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("details"))->text(),
              QStringLiteral("2560 × 1440 @ 60 Hz · Not created"));
    const QLabel* problem = rows[0]->findChild<QLabel*>(QStringLiteral("problem"));
    EXPECT_EQ(problem->text(), QStringLiteral("The screen has no room left for it and cannot grow."));
    // Drawn in the red kept for what went wrong, not dimmed like the lines above it.
    EXPECT_EQ(problem->palette().color(problem->foregroundRole()), QColor(215, 0, 21));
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

TEST_F(DisplayListViewTest, ManyDisplaysThatCouldNotBeCreatedAreCountedBeyondTheirRows)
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

// A name is shown isolated (its direction marks cannot reorder the row), without control characters,
// and cut with "…" to the room the row has, the whole of it then in the tooltip; it is stored as typed.
TEST_F(DisplayListViewTest, NamesAreShownIsolatedAndCutToTheirRoom)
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

// A row asks again where its display is when the screens change, and stays the same row.
TEST_F(DisplayListViewTest, ARowFollowsItsDisplayWhenTheScreensChange)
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

TEST_F(DisplayListViewTest, ARowSaysWhoCanUseItsDisplay)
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

struct RowKeyCase {
    int button; // 0 Preview, 1 Edit, 2 Remove
    Qt::Key key;
};

void PrintTo(const RowKeyCase& c, std::ostream* os)
{
    *os << "button " << c.button << (c.key == Qt::Key_Delete ? ", Delete" : ", F2");
}

class DisplayListViewRowKeyTest : public test::MainPageTest,
                                  public ::testing::WithParamInterface<RowKeyCase> {};

// Delete and F2 act on the row the focus is in, which is marked, whichever of its buttons has it.
TEST_P(DisplayListViewRowKeyTest, DeleteRemovesAndF2EditsTheFocusedRow)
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

INSTANTIATE_TEST_SUITE_P(Buttons, DisplayListViewRowKeyTest,
                         ::testing::Values(RowKeyCase{0, Qt::Key_Delete}, RowKeyCase{1, Qt::Key_Delete},
                                           RowKeyCase{2, Qt::Key_Delete}, RowKeyCase{0, Qt::Key_F2},
                                           RowKeyCase{1, Qt::Key_F2}, RowKeyCase{2, Qt::Key_F2}));

TEST_F(DisplayListViewTest, UpAndDownMoveBetweenRowsToTheSameButton)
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

// The focus that was on the only row goes on to the bar below, whose Undo brings the row back
// with the focus on it: nothing of the page is left without a focus in between.
TEST_F(DisplayListViewTest, RemovingTheLastFocusedRowHandsTheFocusToUndoAndBack)
{
    ContentView& view = make({record("Only", 1920, 1080, 60, 1)});
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    const QUuid id = rows()[0]->id();
    rows()[0]->buttons()[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    ASSERT_TRUE(rows().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), &view.undoBar().undoButton());

    m_scheduler->advance(DisplayManager::recreateDelay);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0]->id(), id);
    EXPECT_EQ(QApplication::focusWidget(), rows()[0]->buttons()[0]);
}
