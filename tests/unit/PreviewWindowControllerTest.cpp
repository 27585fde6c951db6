#include "PreviewControllerFixture.h"

#include "manager/DisplayManager.h"
#include "preview/FrameText.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "EventLoop.h"

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// The travel of one reported drag. The defaulted comparison is exact, which is fine here because
// the tests move windows by whole points.
struct Move {
    double dx;
    double dy;
    friend bool operator==(const Move&, const Move&) = default;
};

// Holds the controller under test together with counters for its four callbacks, so a test can
// check that something was reported once, or not at all.
class PreviewWindowControllerTest : public ::testing::Test, protected test::PreviewControllerFixture {
protected:
    /// A 1920 × 1080 display's preview, shown at its remembered frame (100, 100, 480, 270), with
    /// its callbacks counted.
    PreviewWindowController& shownPreview()
    {
        m_controller = makeController(makeDisplay(1920, 1080, 1, QStringLiteral("{{100, 100}, {480, 270}}")));
        // Attached before show(), so that the activation which follows from showing the window is
        // counted too.
        watch(*m_controller);
        m_controller->show();
        return *m_controller;
    }

    // Replaces the controller's callbacks with counting ones. A test that later sets its own
    // onClose loses the count unless it raises m_closes itself.
    void watch(PreviewWindowController& controller)
    {
        controller.onUserMove = [this](PreviewWindowController&, double dx, double dy) {
            m_moves.push_back({dx, dy});
        };
        controller.onUserResize = [this](PreviewWindowController&) { ++m_userResizes; };
        controller.onBecameKey = [this](PreviewWindowController&) { ++m_activations; };
        controller.onClose = [this] { ++m_closes; };
    }

    // Owns the controller that shownPreview() returns by reference; resetting it makes that
    // reference invalid, even from inside onClose.
    std::unique_ptr<PreviewWindowController> m_controller;
    std::vector<Move> m_moves;
    int m_userResizes = 0;
    int m_activations = 0;
    int m_closes = 0;
};

TEST_F(PreviewWindowControllerTest, SizesTheContentFromTheDisplayAndTitlesIt)
{
    // A plain name stays exactly as typed, so a window rule can match the title; a name whose
    // direction could reorder the rest (right-to-left letters, direction controls) is isolated, and
    // control characters are always left out.
    const QString isolatedStudio = QStringLiteral("\u2068Studio\u2069");
    const QString hebrew = QStringLiteral("\u05E1\u05D8\u05D5\u05D3\u05D9\u05D5");
    const struct {
        std::int64_t width, height;
        QString name;
        double contentHeight;
        QSize windowSize;
        QString title;
    } cases[] = {
        {1920, 1080, QStringLiteral("Studio"), 270, QSize(480, 270),
         QStringLiteral("Studio \u2014 1920\u00D71080")},
        // Not rounded: 853.33…; the window, whole points only, is 853 high.
        {1080, 1920, QStringLiteral("Studio"), 480.0 * 1920 / 1080, QSize(480, 853),
         QStringLiteral("Studio \u2014 1080\u00D71920")},
        {1920, 1080, QStringLiteral("Stu\u202Edio") + QChar(0) + QStringLiteral("\n"), 270, QSize(480, 270),
         isolatedStudio + QStringLiteral(" \u2014 1920\u00D71080")},
        {1920, 1080, QStringLiteral("Desk") + QChar(0) + QStringLiteral("\t2"), 270, QSize(480, 270),
         QStringLiteral("Desk2 \u2014 1920\u00D71080")},
        {1920, 1080, hebrew + QStringLiteral(" 2"), 270, QSize(480, 270),
         QChar(0x2068) + hebrew + QStringLiteral(" 2") + QChar(0x2069) +
             QStringLiteral(" \u2014 1920\u00D71080")},
    };
    for (const auto& c : cases) {
        const auto controller = makeController(makeDisplay(c.width, c.height, 1, std::nullopt, c.name));
        EXPECT_EQ(controller->contentSize().width(), 480);
        EXPECT_DOUBLE_EQ(controller->contentSize().height(), c.contentHeight);
        EXPECT_EQ(controller->window().size(), c.windowSize);
        EXPECT_EQ(controller->title(), c.title);
        EXPECT_EQ(controller->window().windowTitle(), c.title);
        EXPECT_EQ(controller->titleOverlay().title(), c.title);
    }
}

TEST_F(PreviewWindowControllerTest, FloatsAboveOrdinaryWindowsAndNeverServesAsTheMainWindow)
{
    const auto controller = makeController(makeDisplay(1920, 1080));
    EXPECT_EQ(controller->level(), StackingLevel::KeptOnTop);
    EXPECT_TRUE(controller->window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(controller->window().windowFlags().testFlag(Qt::FramelessWindowHint));
    controller->show();
    EXPECT_EQ(DisplayManager::findMainWindow(), nullptr);
    EXPECT_FALSE(controller->window().testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(controller->window().content(), &controller->previewView());
    EXPECT_FALSE(controller->isInFullScreen());
    EXPECT_EQ(controller->savedLevel, StackingLevel::KeptOnTop);
    EXPECT_FALSE(controller->fullScreenDisplayID);
}

TEST_F(PreviewWindowControllerTest, StartsCapturingItsDisplay)
{
    const auto display = makeDisplay(1920, 1080);
    const auto controller = makeController(display);
    // The display is assigned during construction, whereas the stream is looked for only after the
    // scheduler has run its queued work.
    EXPECT_EQ(controller->previewView().lifecycle().currentDisplay(), display);
    m_scheduler.runPending();
    ASSERT_EQ(m_capture.state()->streams.size(), 1u);
    EXPECT_EQ(m_capture.state()->liveStreams(), 1);
    EXPECT_TRUE(controller->previewView().lifecycle().hasStream());
}

// Hovering is simulated by calling the view's callback, so no pointer has to move. The opacity is
// polled because the strip fades over real time instead of switching at once.
TEST_F(PreviewWindowControllerTest, TheTitleStripLiesAlongTheTopAndShowsOnlyWhileHovered)
{
    PreviewWindowController& controller = shownPreview();
    TitleOverlayView& strip = controller.titleOverlay();
    EXPECT_EQ(strip.parentWidget(), &controller.previewView());
    EXPECT_EQ(strip.geometry(), QRect(0, 0, 480, TitleOverlayView::stripHeight));
    EXPECT_EQ(strip.opacity(), 0);

    controller.previewView().onHoverChanged(true);
    EXPECT_TRUE(test::pollUntil([&] { return strip.opacity() == 1; }));
    controller.previewView().onHoverChanged(false);
    EXPECT_TRUE(test::pollUntil([&] { return strip.opacity() == 0; }));

    // The strip has to follow the window's width while its height stays fixed.
    controller.window().resize(640, 360);
    EXPECT_EQ(strip.geometry(), QRect(0, 0, 640, TitleOverlayView::stripHeight));
}

TEST_F(PreviewWindowControllerTest, HoveringInFullScreenKeepsTheStripHidden)
{
    PreviewWindowController& controller = shownPreview();
    // A set savedFrame is what marks the controller as being in full screen, so the state can be
    // tested without changing screens.
    controller.savedFrame = QRect(100, 100, 480, 270);
    controller.previewView().onHoverChanged(true);
    // That nothing happens cannot be polled for, so the test waits twice the fade time; a fade
    // that had started would show by then.
    test::runFor(std::chrono::milliseconds(2 * TitleOverlayView::fadeMilliseconds));
    EXPECT_EQ(controller.titleOverlay().opacity(), 0);
}

// The button callbacks are called directly. Zoom is a toggle, so the second click must undo the
// first, and closing from the strip has to reach onClose just as closing the window does.
TEST_F(PreviewWindowControllerTest, TheStripButtonsCloseMinimiseAndZoom)
{
    PreviewWindowController& controller = shownPreview();
    PreviewWindow& window = controller.window();
    controller.titleOverlay().onZoomClicked();
    EXPECT_TRUE(window.isMaximized());
    controller.titleOverlay().onZoomClicked();
    EXPECT_FALSE(window.isMaximized());
    controller.titleOverlay().onMinimizeClicked();
    EXPECT_TRUE(window.isMinimized());
    window.showNormal();
    controller.titleOverlay().onCloseClicked();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(m_closes, 1);
}

// The stored height is dropped and worked out again from the display's shape, 640 × 1080 / 1920 =
// 360, so a frame saved for another resolution cannot distort the picture. The top-left corner
// stays put, and the surplus height goes from the bottom.
TEST_F(PreviewWindowControllerTest, TheRememberedFrameKeepsItsTopLeftAndWidth)
{
    // Stored 999 high; a 1920 × 1080 display at 640 wide is 360 high.
    const auto controller =
        makeController(makeDisplay(1920, 1080, 1, QStringLiteral("{{100, 200}, {640, 999}}")));
    EXPECT_EQ(controller->window().geometry(), QRect(100, 200, 640, 360));
    EXPECT_EQ(controller->lastFrame(), QRect(100, 200, 640, 360));
}

TEST_F(PreviewWindowControllerTest, ARememberedFrameNarrowerThan80PointsOrUnreadableIsIgnored)
{
    // The default place of serial 1 on a 1920 × 1080 screen: 40 in from the right, 80 down.
    const QPoint defaultPlace(1920 - 480 - 40, 80);
    const struct {
        const char* stored;
        QRect frame;
    } cases[] = {
        {"{{100, 200}, {79.5, 300}}", QRect(defaultPlace, QSize(480, 270))},
        // Used: 80 wide, 45 high, wholly on the screen, so it stays.
        {"{{100, 200}, {80, 300}}", QRect(100, 200, 80, 45)},
        {"{{100, 200}, {640}}", QRect(defaultPlace, QSize(480, 270))},
        {"not a frame", QRect(defaultPlace, QSize(480, 270))},
    };
    for (const auto& c : cases) {
        const auto controller = makeController(makeDisplay(1920, 1080, 1, QString::fromUtf8(c.stored)));
        EXPECT_EQ(controller->window().geometry(), c.frame) << c.stored;
    }
}

TEST_F(PreviewWindowControllerTest, TheDefaultPlaceCascadesFromThePrimaryScreensTopRight)
{
    // The primary screen first; a second one beside it is never used for the default place.
    const test::FakeScreenSource screens({QRect(0, 0, 1440, 875), QRect(1440, 0, 1920, 1080)});
    // Serial 1 starts at x = 1440 − 480 − 40 = 920, y = 80, and each further serial goes 30 left
    // and 30 down: serial 6 is five steps on, (920 − 150, 80 + 150) = (770, 230). Serial 7 is back
    // at the start, and serial 0 lies one step the other way, at (950, 50).
    const struct {
        std::uint32_t serial;
        QPoint topLeft;
    } cases[] = {
        {1, {920, 80}}, {2, {890, 110}}, {6, {770, 230}}, {7, {920, 80}}, {8, {890, 110}}, {0, {950, 50}},
    };
    for (const auto& c : cases) {
        const auto controller = makeController(makeDisplay(1920, 1080, c.serial), screens);
        EXPECT_EQ(controller->window().geometry(), QRect(c.topLeft, QSize(480, 270)))
            << "serial " << c.serial;
        EXPECT_EQ(controller->lastFrame(), controller->window().geometry());
    }
}

TEST_F(PreviewWindowControllerTest, TheDefaultPlaceStartsFromTheUsableAreasCorner)
{
    // A panel takes the top 24 points of a primary screen placed left of the desktop's origin.
    const test::FakeScreenSource screens({QRect(-1440, 24, 1440, 851)});
    const auto controller = makeController(makeDisplay(1920, 1080, 2), screens);
    // Both offsets are counted from the area's own corner: 1440 − 480 − 40 − 30 = 890 across and
    // 80 + 30 = 110 down, which gives (−550, 134) on the desktop.
    EXPECT_EQ(controller->window().pos(), QPoint(-1440 + 890, 24 + 110));
}

// With no screen there is neither a corner to place from nor an area to bring a frame back into. A
// new preview stays at (0, 0), and a remembered one keeps its far-off position, with only the
// height corrected to 360.
TEST_F(PreviewWindowControllerTest, WithoutScreensTheWindowStaysAtTheOrigin)
{
    const test::FakeScreenSource none;
    EXPECT_EQ(makeController(makeDisplay(1920, 1080, 2), none)->window().pos(), QPoint(0, 0));
    const auto remembered =
        makeController(makeDisplay(1920, 1080, 2, QStringLiteral("{{5000, 5000}, {640, 1}}")), none);
    EXPECT_EQ(remembered->window().geometry(), QRect(5000, 5000, 640, 360));
}

// At the start the screens may differ from when the frame was saved: a frame mostly off every
// screen counts as lost, one partly off the screen it is mostly on comes wholly inside that one.
TEST_F(PreviewWindowControllerTest, ARememberedFrameComesBackWhollyOnAScreen)
{
    const std::vector<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, -200, 1280, 1024)};
    const std::vector<QRect> small{QRect(0, 0, 1366, 768)};
    const struct {
        std::vector<QRect> screens;
        const char* stored;
        QRect frame;
    } cases[] = {
        // Far off: moved to 40 in from the primary's top-left, same size.
        {two, "{{5000, 5000}, {640, 360}}", QRect(40, 40, 640, 360)},
        // A 40-point corner on the primary: lost.
        {two, "{{-600, -320}, {640, 360}}", QRect(40, 40, 640, 360)},
        // A little less than half on the primary: still lost.
        {two, "{{-200, -100}, {640, 360}}", QRect(40, 40, 640, 360)},
        // More than half on the primary: only pushed inside.
        {two, "{{-100, -100}, {640, 360}}", QRect(0, 0, 640, 360)},
        // On the second screen only, above the primary's top: stays.
        {two, "{{2000, -150}, {640, 360}}", QRect(2000, -150, 640, 360)},
        // Across both screens, mostly on the second: inside the second.
        {two, "{{1800, 500}, {640, 360}}", QRect(1920, 464, 640, 360)},
        // Saved on a 1920 × 1080 screen, shown on 1366 × 768: 150 below the bottom, then past the
        // right edge.
        {small, "{{700, 558}, {640, 360}}", QRect(700, 408, 640, 360)},
        {small, "{{1100, 100}, {480, 270}}", QRect(886, 100, 480, 270)},
    };
    for (const auto& c : cases) {
        const test::FakeScreenSource screens(c.screens);
        const auto controller =
            makeController(makeDisplay(1920, 1080, 1, QString::fromUtf8(c.stored)), screens);
        EXPECT_EQ(controller->window().geometry(), c.frame) << c.stored;
    }
}

// After a screen change, as when the monitor a preview was on is taken away and the window
// manager leaves the preview hanging at the edge of the one that remains.
TEST_F(PreviewWindowControllerTest, AfterAScreenChangeAPreviewMostlyOffEveryScreenGoesNearTheFirstsCorner)
{
    test::FakeScreenSource screens({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1366, 768)});
    const struct {
        QPoint before;
        QPoint after;
    } cases[] = {
        {{1870, 300}, {40, 40}},    // 50 points left on the remaining screen
        {{2300, 300}, {40, 40}},    // wholly on the screen that went
        {{1600, 300}, {1600, 300}}, // two thirds on: left where the user put it
    };
    for (const auto& c : cases) {
        screens.areas = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1366, 768)};
        const auto controller = makeController(makeDisplay(1920, 1080, 1), screens);
        controller->window().setFrame(QRect(c.before, QSize(480, 270)));
        screens.areas = {QRect(0, 0, 1920, 1080)};
        controller->ensureOnScreen();
        EXPECT_EQ(controller->window().geometry(), QRect(c.after, QSize(480, 270))) << c.before.x();
    }
}

// A preview at its default place that would cover the main window takes the next cascade place
// clear of it, else a place beside it; a remembered frame is the user's and stays.
TEST_F(PreviewWindowControllerTest, ANewPreviewKeepsClearOfTheMainWindowWhereTheScreenHasRoom)
{
    const test::FakeScreenSource screens({QRect(0, 0, 1280, 720)});
    const QPoint defaultPlace(1280 - 480 - 40, 80);
    const struct {
        QRect main;
        QString stored;
        QRect frame;
    } cases[] = {
        {QRect(100, 450, 300, 200), QString(), QRect(defaultPlace, QSize(480, 270))},
        // Over the first three cascade places: the fourth.
        {QRect(740, 60, 100, 100), QString(), QRect(670, 170, 480, 270)},
        // Over every cascade place, the widest strip on its left.
        {QRect(500, 40, 600, 500), QString(), QRect(12, 40, 480, 270)},
        // Below it, from its left edge.
        {QRect(0, 0, 1280, 300), QString(), QRect(0, 308, 480, 270)},
        // In the middle of the screen: as wide as the strip on its right (serial 1: no step along it).
        {QRect(410, 85, 460, 502), QString(), QRect(878, 85, 402, 226)},
        // The whole screen, or strips too narrow: no room, the default place stays.
        {QRect(0, 0, 1280, 720), QString(), QRect(defaultPlace, QSize(480, 270))},
        {QRect(100, 20, 1080, 680), QString(), QRect(defaultPlace, QSize(480, 270))},
        {QRect(740, 60, 100, 100), QStringLiteral("{{760, 80}, {480, 270}}"),
         QRect(defaultPlace, QSize(480, 270))},
    };
    for (const auto& c : cases) {
        const auto controller = makeController(makeDisplay(1920, 1080, 1, c.stored), screens);
        controller->keepClearOf(c.main);
        EXPECT_EQ(controller->window().geometry(), c.frame) << c.main.x();
    }
}

// For each direction the two opposite edges are compared, and the one that moved less is the
// anchor. In the first step the left edge moves 10 and the right stays at 580, so the right is
// anchored; the top stays and the bottom goes from 370 to 376, so the top is.
TEST_F(PreviewWindowControllerTest, AResizeByTheUserIsAnchoredToTheEdgesThatMovedLess)
{
    PreviewWindowController& controller = shownPreview();
    PreviewWindow& window = controller.window();
    EXPECT_FALSE(controller.resizeAnchorsRight());
    EXPECT_FALSE(controller.resizeAnchorsBottom());

    // This call makes the setFrame() calls below count as the user's; without it they would be
    // taken for the program's and leave the anchors alone.
    window.beginUserResize(Qt::LeftEdge, QPointF(100, 200));
    ASSERT_TRUE(window.isInUserResize());
    // The left edge out by 10, the right edge still: the right one is anchored.
    window.setFrame(QRect(90, 100, 490, 276));
    EXPECT_TRUE(controller.resizeAnchorsRight());
    EXPECT_FALSE(controller.resizeAnchorsBottom());
    EXPECT_EQ(m_userResizes, 1);
    EXPECT_EQ(controller.lastFrame(), QRect(90, 100, 490, 276));

    // Both side edges out by 5, and the top edge up by 6 with the bottom edge still.
    window.setFrame(QRect(85, 94, 500, 282));
    EXPECT_TRUE(controller.resizeAnchorsRight());
    EXPECT_TRUE(controller.resizeAnchorsBottom());
    EXPECT_EQ(m_userResizes, 2);

    // The right edge moves more than the left: the left one is anchored now.
    window.setFrame(QRect(85, 94, 520, 282));
    EXPECT_FALSE(controller.resizeAnchorsRight());
    EXPECT_EQ(m_userResizes, 3);
    EXPECT_TRUE(m_moves.empty());
}

// No gesture is announced here, so the new size is neither reported nor stored, and the anchors
// keep their starting values. The last frame still has to follow, as later changes are measured
// against it.
TEST_F(PreviewWindowControllerTest, AResizeByTheProgramOnlyUpdatesTheLastFrame)
{
    PreviewWindowController& controller = shownPreview();
    const std::optional<QString> before = storedFrame(controller);
    controller.window().setFrame(QRect(100, 100, 640, 360));
    EXPECT_EQ(controller.lastFrame(), QRect(100, 100, 640, 360));
    EXPECT_EQ(m_userResizes, 0);
    EXPECT_FALSE(controller.resizeAnchorsRight());
    EXPECT_EQ(storedFrame(controller), before);
}

TEST_F(PreviewWindowControllerTest, TheEndOfAUserResizeRemembersTheFrame)
{
    PreviewWindowController& controller = shownPreview();
    PreviewWindow& window = controller.window();
    window.beginUserResize(Qt::RightEdge, QPointF(580, 200));
    // The pointer travels 740 − 580 = 160, so the width becomes 480 + 160 = 640 and the height
    // follows the display's shape to 360, although just the right edge is dragged. The stored text
    // must stay the old one until the gesture ends.
    window.followUserResize(QPointF(740, 200));
    EXPECT_EQ(window.geometry(), QRect(100, 100, 640, 360));
    EXPECT_EQ(storedFrame(controller), QStringLiteral("{{100, 100}, {480, 270}}"));
    window.endUserResize();
    EXPECT_EQ(storedFrame(controller), QStringLiteral("{{100, 100}, {640, 360}}"));
    EXPECT_EQ(m_userResizes, 1);
}

// Unlike a change of size alone, a change of position is stored at once, even when the program
// made it; only the report to the owner is reserved for the user's drags.
TEST_F(PreviewWindowControllerTest, AMoveByTheProgramIsRememberedButNotReported)
{
    PreviewWindowController& controller = shownPreview();
    controller.window().move(300, 250);
    EXPECT_TRUE(m_moves.empty());
    EXPECT_EQ(controller.lastFrame(), QRect(300, 250, 480, 270));
    EXPECT_EQ(storedFrame(controller), QStringLiteral("{{300, 250}, {480, 270}}"));
}

TEST_F(PreviewWindowControllerTest, ADragByTheUserIsReportedWithItsTravel)
{
    PreviewWindowController& controller = shownPreview();
    // A pressed button is not enough to make a move the user's; beginUserMove() has to come as
    // well.
    m_pointer.leftDown = true;
    // The window manager shifting the window while the button is down is not the user's drag.
    controller.window().move(102, 100);
    EXPECT_TRUE(m_moves.empty());
    // Put back so that the travel below is measured from (100, 100).
    controller.window().move(100, 100);

    controller.window().beginUserMove(); // as the drag's gesture announces it
    controller.window().move(105, 93);
    // Repeating the same position adds no second report: the one entry is (105 − 100, 93 − 100) =
    // (5, −7).
    controller.window().move(105, 93);
    EXPECT_EQ(m_moves, (std::vector<Move>{{5, -7}}));
    EXPECT_EQ(storedFrame(controller), QStringLiteral("{{105, 93}, {480, 270}}"));

    // Once the button is up, the drag is over.
    m_pointer.leftDown = false;
    // The button is polled through the scheduler, so its release is noticed only after one
    // interval has passed on the manual clock.
    m_scheduler.advance(PreviewWindow::buttonPollInterval);
    EXPECT_FALSE(controller.window().isInUserMove());
    controller.window().move(120, 93);
    EXPECT_EQ(m_moves.size(), 1u);
}

// A report stands for pure travel, so a change that alters the size as well is left out of it. The
// frame is still stored, because the position changed.
TEST_F(PreviewWindowControllerTest, AMoveThatAlsoResizesIsNotADrag)
{
    PreviewWindowController& controller = shownPreview();
    m_pointer.leftDown = true;
    controller.window().setFrame(QRect(110, 120, 640, 360));
    EXPECT_TRUE(m_moves.empty());
    EXPECT_EQ(storedFrame(controller), QStringLiteral("{{110, 120}, {640, 360}}"));
    // Moving an edge by hand moves the window too, but is a resize.
    controller.window().beginUserResize(Qt::LeftEdge, QPointF(110, 200));
    controller.window().followUserResize(QPointF(100, 200));
    EXPECT_TRUE(m_moves.empty());
}

TEST_F(PreviewWindowControllerTest, InFullScreenNothingIsRememberedOrReported)
{
    PreviewWindowController& controller = shownPreview();
    // Set by hand to stand for full screen. From here on moves, resizes and even a direct
    // saveFrame() must leave the stored frame as it was, or the preview would later open at the
    // size of a screen; lastFrame() alone goes on following the window.
    controller.savedFrame = QRect(100, 100, 480, 270);
    m_pointer.leftDown = true;
    controller.window().move(0, 0);
    controller.window().setFrame(QRect(0, 0, 1920, 1080));
    controller.saveFrame();
    EXPECT_TRUE(m_moves.empty());
    EXPECT_EQ(storedFrame(controller), QStringLiteral("{{100, 100}, {480, 270}}"));
    EXPECT_EQ(controller.lastFrame(), QRect(0, 0, 1920, 1080));
}

// The window was never shown, so neither moving it nor asking for a save outright may write
// anything, and the store has no entry at all.
TEST_F(PreviewWindowControllerTest, AHiddenWindowsFrameIsNotRemembered)
{
    const auto controller = makeController(makeDisplay(1920, 1080, 1));
    controller->window().move(10, 10);
    controller->saveFrame();
    EXPECT_FALSE(storedFrame(*controller));
}

TEST_F(PreviewWindowControllerTest, ActivationIsReported)
{
    PreviewWindowController& controller = shownPreview();
    // Activation comes from the window system, so the test has to wait for it before it reads the
    // counter.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&controller.window()));
    EXPECT_EQ(m_activations, 1);
}

TEST_F(PreviewWindowControllerTest, ClosingRemembersTheFrameEndsTheCaptureAndTellsTheOwnerOnce)
{
    PreviewWindowController& controller = shownPreview();
    m_scheduler.runPending();
    ASSERT_EQ(m_capture.state()->liveStreams(), 1);
    controller.window().move(300, 250);
    // Overwrites what the move has just stored, so the right text can only come back if closing
    // itself saves the frame.
    m_store.setText(controller.frameKey(), QStringLiteral("{{0, 0}, {1, 1}}"));

    bool captureEndedFirst = false;
    bool storedFirst = false;
    // The order matters as much as the outcome, so both conditions are read inside the callback:
    // by the time the owner hears of the close, the stream is gone and the frame is stored.
    controller.onClose = [&] {
        ++m_closes;
        // The stream is out of the view; the service is told to stop it on the next turn.
        captureEndedFirst = !controller.previewView().lifecycle().hasStream() &&
                            controller.previewView().lifecycle().isClosed();
        storedFirst = storedFrame(controller) == QStringLiteral("{{300, 250}, {480, 270}}");
    };
    controller.window().close();
    EXPECT_EQ(m_closes, 1);
    EXPECT_TRUE(captureEndedFirst);
    EXPECT_TRUE(storedFirst);
    EXPECT_FALSE(controller.window().isVisible());
    EXPECT_FALSE(controller.previewView().lifecycle().hasWatchdog());
    m_scheduler.runPending();
    EXPECT_EQ(m_capture.state()->liveStreams(), 0);

    // Nothing restarts it, and a second close does not call back again.
    m_scheduler.advance(std::chrono::minutes(5));
    EXPECT_EQ(m_capture.state()->liveStreams(), 0);
    // Shown again, the window can go through a second close; the owner must still have been told
    // only once.
    controller.window().show();
    controller.window().close();
    EXPECT_EQ(m_closes, 1);
}

TEST_F(PreviewWindowControllerTest, TheOwnerMayDropTheControllerWhenToldOfTheClose)
{
    PreviewWindowController& controller = shownPreview();
    // The controller is destroyed during the close, so from then on the test goes through this
    // pointer, which Qt clears when the window is deleted.
    QPointer<PreviewWindow> window(&controller.window());
    // Destroys the controller from within its own callback, while the window's close() is still
    // running. The window therefore has to outlive the controller and be deleted later, not on the
    // spot.
    controller.onClose = [this] { m_controller.reset(); };
    window->close();
    EXPECT_EQ(m_controller, nullptr);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    // Carries out the pending deletion now, without an event loop; the window was still alive just
    // above and must be gone after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
}

TEST_F(PreviewWindowControllerTest, ShowingKeepsTheFirstFrameAndTheKeyNamesTheDisplay)
{
    PreviewWindowController& controller = shownPreview();
    EXPECT_TRUE(controller.window().isVisible());
    EXPECT_EQ(controller.window().geometry(), QRect(100, 100, 480, 270));
    // Stored frames are found under this exact text, the id without braces and in capitals, so a
    // change to its form would lose the places already remembered.
    EXPECT_EQ(controller.frameKey(),
              QStringLiteral("previewFrame.") +
                  controller.display()->config().id.toString(QUuid::WithoutBraces).toUpper());
}

TEST_F(PreviewWindowControllerTest, CtrlZeroResetsTheZoomWhileZoomedAndOtherwiseRunsTheWindowsAction)
{
    PreviewWindowController& controller = shownPreview();
    // Key shortcuts reach the view only in an active window with the focus on the view, so both
    // are made sure of first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&controller.window()));
    DisplayPreviewView& view = controller.previewView();
    ASSERT_TRUE(view.hasFocus());
    // As the program puts "Show Main Window" on every preview.
    QAction showMainWindow(QStringLiteral("Show Main Window"));
    showMainWindow.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    controller.window().addAction(&showMainWindow);
    int shown = 0;
    QObject::connect(&showMainWindow, &QAction::triggered, [&] { ++shown; });
    // The menu's own Ctrl+0 item is there too, and must not make the key ambiguous.
    controller.makeContextMenu();

    // The cases share one view and run in order, each starting from the zoom the one before left.
    // The expected zoom is the state after the key, and shown is the running total of the action's
    // triggers, which is why it stays 1 in the last case.
    struct Case {
        const char* name;
        Qt::Key key;
        bool zoomed;
        int shown;
    };
    const std::vector<Case> cases{
        {"Ctrl+1 zooms", Qt::Key_1, true, 0},
        {"Ctrl+plus zooms further", Qt::Key_Plus, true, 0},
        {"Ctrl+0 while zoomed fits", Qt::Key_0, false, 0},
        {"Ctrl+0 while fitted shows the main window", Qt::Key_0, false, 1},
        {"Ctrl+minus while fitted does nothing", Qt::Key_Minus, false, 1},
    };
    for (const Case& c : cases) {
        QTest::keyClick(&view, c.key, Qt::ControlModifier);
        EXPECT_EQ(view.isZoomed(), c.zoomed) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

TEST_F(PreviewWindowControllerTest, ZoomComesFromTheMenuAndEndsWithFullScreenAndTheDefaultPlacement)
{
    PreviewWindowController& controller = shownPreview();
    DisplayPreviewView& view = controller.previewView();
    // Builds a fresh menu on each call, so an item's enabled state reflects the zoom of that
    // moment; gives null when no item has the text.
    const auto item = [&](const QString& text) -> QAction* {
        for (QAction* action : controller.makeContextMenu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    };
    ASSERT_NE(item(QStringLiteral("Actual Pixels")), nullptr);
    item(QStringLiteral("Actual Pixels"))->trigger();
    EXPECT_DOUBLE_EQ(view.zoomScale(), 1.0);
    // At one to one there is nothing left for this item to do, so it is greyed out. The next step
    // in goes from 1.0 to 1.5.
    EXPECT_FALSE(item(QStringLiteral("Actual Pixels"))->isEnabled());
    item(QStringLiteral("Zoom In"))->trigger();
    EXPECT_DOUBLE_EQ(view.zoomScale(), 1.5);
    item(QStringLiteral("Fit to Window"))->trigger();
    EXPECT_FALSE(view.isZoomed());

    view.showActualPixels();
    controller.enterFullScreen(QGuiApplication::primaryScreen());
    // Going into full screen keeps the zoom; it is leaving it that returns to the fitted picture.
    EXPECT_TRUE(view.isZoomed());
    controller.exitFullScreen();
    EXPECT_FALSE(view.isZoomed());

    // Zoomed once more, this time outside full screen, to show that resetting the placement ends
    // the zoom by itself.
    view.showActualPixels();
    controller.resetToDefaultPlacement(0);
    EXPECT_FALSE(view.isZoomed());
}

} // namespace
