#include "capture/DisplayPreviewView.h"
#include "model/SettingsKeys.h"
#include "preview/PreviewWindow.h"

#include "PreviewManagerFixture.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <cmath>

using namespace lumbra;
using lumbra::test::record;

namespace {

using PreviewArrangementTest = test::PreviewManagerFixture;

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Counts the presses of keys other than modifiers that reach it.
class KeyTarget final : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Shift)
            ++presses;
        event->accept();
    }
};

// Where a window of the size of \a main's frame is centred on the 1440 × 875 primary screen.
QPoint centredOnPrimary(const QWidget& main)
{
    const QSize frame = main.frameGeometry().size();
    return QPoint(static_cast<int>(std::lround((1440 - frame.width()) / 2.0)),
                  static_cast<int>(std::lround((875 - frame.height()) / 2.0)));
}

} // namespace

// Fitted tiling on the 1440 × 875 primary screen: a preview in full screen is restored first, a
// zoomed one fitted again, and a given layout is kept.
TEST_F(PreviewArrangementTest, FittedTilingRestoresFullScreenAndStoresTheLayout)
{
    DisplayManager& m = make({record("A", 1), record("B", 2), record("C", 3)});
    previewAt(1).enterFullScreen(screenNamed(QStringLiteral("Side")));
    previewAt(2).previewView().showActualPixels();
    ASSERT_TRUE(previewAt(2).previewView().isZoomed());
    m.tilePreviews();
    EXPECT_FALSE(previewAt(2).previewView().isZoomed());
    EXPECT_EQ(previewAt(0).window().geometry(), QRect(8, 37, 711, 400));
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(721, 37, 711, 400));
    EXPECT_EQ(previewAt(2).window().geometry(), QRect(8, 439, 711, 400));
    EXPECT_FALSE(previewAt(1).isInFullScreen());
    EXPECT_EQ(previewAt(1).level(), StackingLevel::KeptOnTop);
    EXPECT_FALSE(m.isPropagatingResize());

    m.tilePreviews(TileLayout::Horizontal);
    EXPECT_EQ(m.tileLayout(), TileLayout::Horizontal);
    EXPECT_EQ(m.store().text(SettingsKeys::tileLayout), QStringLiteral("horizontal"));
    EXPECT_EQ(previewAt(2).window().geometry().y(), previewAt(0).window().geometry().y());
}

TEST_F(PreviewArrangementTest, TilingOpensClosedPreviewsAndStoresALayoutEvenWithoutDisplays)
{
    DisplayManager& m = make({record("A", 1), record("B", 2)});
    previewAt(0).window().close();
    ASSERT_EQ(m.previewCount(), 1u);
    m.tilePreviews(TileLayout::Vertical);
    ASSERT_EQ(m.previewCount(), 2u);
    EXPECT_EQ(previewAt(0).window().geometry(), QRect(339, 8, 762, 429));
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(339, 439, 762, 429));

    m.removeDisplay(*m.displays()[1]);
    m.removeDisplay(*m.displays()[0]);
    m.tilePreviews(TileLayout::Grid3);
    EXPECT_EQ(m.store().text(SettingsKeys::tileLayout), QStringLiteral("grid3"));
}

// Sizes kept, anchored on the last active preview, else on the first.
TEST_F(PreviewArrangementTest, KeepingSizesAnchorsOnTheLastActivePreview)
{
    DisplayManager& m = make({record("A", 1), record("B", 2), record("C", 3, 1080, 1920)});
    m.setTileKeepsSize(true);
    previewAt(1).window().setFrame(QRect(700, 215, 640, 360));
    m.noteActivePreview(previewAt(1));
    previewAt(0).previewView().showActualPixels();
    ASSERT_TRUE(previewAt(0).previewView().isZoomed());
    m.tilePreviews();
    EXPECT_FALSE(previewAt(0).previewView().isZoomed());
    EXPECT_EQ(previewAt(0).window().geometry(), QRect(218, 215, 480, 270));
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(700, 215, 640, 360));
    EXPECT_EQ(previewAt(2).window().geometry(), QRect(218, 577, 480, 853));

    m.setLastActivePreviewID(std::nullopt);
    previewAt(0).window().setFrame(QRect(100, 50, 480, 270));
    m.tilePreviews();
    EXPECT_EQ(previewAt(1).window().geometry().topLeft(), QPoint(582, 50));
    EXPECT_EQ(previewAt(2).window().geometry().topLeft(), QPoint(100, 412));
}

// Dragging the left edge of one preview: the others take its width with their right edges and
// (the top not having moved) their top edges fixed; each keeps its own proportions.
TEST_F(PreviewArrangementTest, LinkedResizeFollowsTheEdgesTheUserKeeps)
{
    DisplayManager& m = make({record("A", 1), record("B", 2), record("C", 3, 1080, 1920)});
    PreviewWindowController& a = previewAt(0);
    a.window().setFrame(QRect(600, 100, 480, 270));
    previewAt(1).window().setFrame(QRect(100, 400, 480, 270));
    previewAt(2).window().setFrame(QRect(900, 0, 480, 853));
    const QPoint grip = a.window().geometry().topLeft() + QPoint(0, 100);
    a.window().beginUserResize(Qt::LeftEdge, grip);
    a.window().followUserResize(grip - QPoint(120, 0));
    a.window().endUserResize();
    ASSERT_EQ(a.window().geometry().width(), 600);
    ASSERT_TRUE(a.resizeAnchorsRight());
    ASSERT_FALSE(a.resizeAnchorsBottom());
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(-20, 400, 600, 338));
    EXPECT_EQ(previewAt(2).window().geometry(), QRect(780, 0, 600, 1067));
    EXPECT_FALSE(m.isPropagatingResize());
}

TEST_F(PreviewArrangementTest, LinkedMoveCarriesTheOthersAlsoOffScreen)
{
    DisplayManager& m = make({record("A", 1), record("B", 2), record("C", 3)});
    previewAt(1).window().setFrame(QRect(100, 10, 480, 270));
    previewAt(2).enterFullScreen(screenNamed(QStringLiteral("Side")));
    const QRect fullScreen = previewAt(2).window().geometry();
    m_pointer->leftDown = true;
    previewAt(0).window().beginUserMove();
    previewAt(0).window().move(previewAt(0).window().pos() + QPoint(15, -20));
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(115, -10, 480, 270));
    EXPECT_EQ(previewAt(2).window().geometry(), fullScreen);
    // The window manager putting a carried preview back below the top edge moves no other.
    const QPoint dragged = previewAt(0).window().pos();
    previewAt(1).window().move(115, 0);
    EXPECT_EQ(previewAt(0).window().pos(), dragged);

    m.setLinkSizes(false);
    previewAt(0).window().move(previewAt(0).window().pos() + QPoint(15, -20));
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(115, 0, 480, 270));
    m_pointer->leftDown = false;
}

TEST_F(PreviewArrangementTest, UnlinkedResizeChangesNoOtherPreview)
{
    DisplayManager& m = make({record("A", 1), record("B", 2)});
    m.setLinkSizes(false);
    const QRect other = previewAt(1).window().geometry();
    PreviewWindowController& a = previewAt(0);
    const QPoint grip = a.window().geometry().bottomRight();
    a.window().beginUserResize(Qt::RightEdge | Qt::BottomEdge, grip);
    a.window().followUserResize(grip + QPoint(100, 0));
    a.window().endUserResize();
    ASSERT_NE(a.window().geometry().width(), 480);
    EXPECT_EQ(previewAt(1).window().geometry(), other);
}

// Esc with previews in full screen brings all of them back and goes no further; without, it
// reaches the focused window. Modifiers do not matter.
TEST_F(PreviewArrangementTest, EscLeavesEveryFullScreenAndIsUsedOnlyThen)
{
    make({record("A", 1), record("B", 2)});
    KeyTarget target;
    target.show();
    QTest::keyClick(&target, Qt::Key_Escape);
    EXPECT_EQ(target.presses, 1);

    const QRect savedA = previewAt(0).window().geometry();
    previewAt(0).enterFullScreen(screenNamed(QStringLiteral("Side")));
    previewAt(1).enterFullScreen(screenNamed(QStringLiteral("Primary")));
    QTest::keyClick(&target, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(target.presses, 1);
    EXPECT_FALSE(previewAt(0).isInFullScreen());
    EXPECT_FALSE(previewAt(1).isInFullScreen());
    EXPECT_EQ(previewAt(0).window().geometry(), savedA);

    QTest::keyClick(&target, Qt::Key_A);
    EXPECT_EQ(target.presses, 2);
}

// A full-screen preview follows its screen while that screen has its number, and comes back to
// its saved frame once no screen has it; a preview off every screen is brought back.
TEST_F(PreviewArrangementTest, ScreenChangesRepairFullScreenAndLostPreviews)
{
    make({record("A", 1), record("B", 2)});
    m_queries->screenNumbers = {{QStringLiteral("Primary"), 1}, {QStringLiteral("Side"), 2}};
    QScreen* side = screenNamed(QStringLiteral("Side"));
    PreviewWindowController& a = previewAt(0);
    const QRect saved = a.window().geometry();
    a.enterFullScreen(side);
    ASSERT_EQ(a.fullScreenDisplayID, 2u);
    a.window().setFrame(QRect(1500, 0, 800, 600)); // as if the screen had changed under it
    previewAt(1).window().setFrame(QRect(5000, 3000, 480, 270));

    m_manager->handleScreenParametersChanged();
    EXPECT_TRUE(a.isInFullScreen());
    EXPECT_EQ(a.window().geometry(), side->geometry());
    EXPECT_EQ(previewAt(1).window().geometry(), QRect(40, 40, 480, 270));

    m_queries->screenNumbers.erase(QStringLiteral("Side")); // its monitor is gone
    m_manager->handleScreenParametersChanged();
    EXPECT_FALSE(a.isInFullScreen());
    EXPECT_EQ(a.window().geometry(), saved);
    EXPECT_EQ(a.level(), StackingLevel::KeptOnTop);
}

// Screens that are the program's own displays are seen by nobody: a preview left only on one
// is brought to the first screen a person sees, also when that is not Qt's primary.
TEST_F(PreviewArrangementTest, APreviewLeftOnlyOnAnOwnDisplayComesToOneAPersonSees)
{
    DisplayManager& m = make({record("A", 1), record("B", 2)});
    const std::uint32_t own = m.displays()[0]->displayID();
    const QRect onPrimary(890, 110, 480, 270); // B's first frame
    const struct {
        const char* ownScreen;
        QRect a;
        QPoint aBroughtTo;
        QPoint bBroughtTo;
    } cases[] = {
        {"Side", QRect(2000, 100, 480, 270), QPoint(40, 40), onPrimary.topLeft()},
        {"Primary", QRect(300, 300, 480, 270), QPoint(1440 + 40, -200 + 40), QPoint(1440 + 40, -200 + 40)},
    };
    for (const auto& c : cases) {
        m_queries->screenNumbers = {{QString::fromLatin1(c.ownScreen), own}};
        previewAt(0).window().setFrame(c.a);
        previewAt(1).window().setFrame(onPrimary);
        m.handleScreenParametersChanged();
        EXPECT_EQ(previewAt(0).window().geometry(), QRect(c.aBroughtTo, c.a.size())) << c.ownScreen;
        EXPECT_EQ(previewAt(1).window().geometry(), QRect(c.bBroughtTo, onPrimary.size())) << c.ownScreen;
    }
}

// The main window must show at least 120 × 80 points on a screen that is not one of the
// program's own displays; otherwise it is centred on the first screen a person sees.
TEST_F(PreviewArrangementTest, MainWindowIsBroughtBackOnlyWhenTooLittleOfItIsSeen)
{
    DisplayManager& m = make({record("A", 1)});
    QWidget main;
    m.setMainWindow(&main);
    main.setGeometry(0, 0, 400, 300);
    main.show();
    const QPoint centred = centredOnPrimary(main);

    const struct {
        QPoint position;
        bool moved;
    } cases[] = {
        {{1440 - 200, 875 - 60}, true},  // 200 × 60 on the primary
        {{1440 - 120, 875 - 80}, false}, // 120 × 80 on the primary
        {{2000, 100}, false},            // wholly on the second screen
        {{5000, 3000}, true},            // on no screen
    };
    for (const auto& c : cases) {
        main.move(c.position);
        m.ensureMainWindowOnScreen();
        EXPECT_EQ(main.pos(), c.moved ? centred : c.position) << c.position.x() << "," << c.position.y();
    }

    // The second screen is the program's own display: it does not count.
    m_queries->screenNumbers = {{QStringLiteral("Side"), m.displays()[0]->displayID()}};
    main.move(2000, 100);
    m.ensureMainWindowOnScreen();
    EXPECT_EQ(main.pos(), centred);

    // Qt's primary is the program's own display (no monitor is marked primary): the window goes
    // to the middle of the 1920 × 1080 screen at (1440, −200), which a person sees.
    m_queries->screenNumbers = {{QStringLiteral("Primary"), m.displays()[0]->displayID()}};
    main.move(5000, 3000);
    m.ensureMainWindowOnScreen();
    const QSize frame = main.frameGeometry().size();
    EXPECT_EQ(main.pos(), QPoint(static_cast<int>(std::lround(1440 + (1920 - frame.width()) / 2.0)),
                                 static_cast<int>(std::lround(-200 + (1080 - frame.height()) / 2.0))));
}

// The check runs one second after a restore, also of an empty list.
TEST_F(PreviewArrangementTest, MainWindowCheckFollowsTheRestore)
{
    make({});
    QWidget main;
    m_manager->setMainWindow(&main);
    main.resize(400, 300);
    main.move(5000, 3000);
    main.show();
    m_scheduler->advance(std::chrono::milliseconds(999));
    EXPECT_EQ(main.pos(), QPoint(5000, 3000));
    m_scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(main.pos(), centredOnPrimary(main));
}

TEST_F(PreviewArrangementTest, BordersReachEveryPreviewButAFullScreenOneShowsNone)
{
    DisplayManager& m = make({record("A", 1), record("B", 2)});
    previewAt(1).enterFullScreen(screenNamed(QStringLiteral("Side")));
    m.setShowBorders(true);
    EXPECT_TRUE(previewAt(0).previewView().borderVisible());
    EXPECT_TRUE(previewAt(1).previewView().borderVisible());
    EXPECT_EQ(previewAt(0).previewView().borderWidth(), 1);
    EXPECT_EQ(previewAt(1).previewView().borderWidth(), 0);
    // Back from full screen by Esc, it shows the border like the other.
    QTest::keyClick(&previewAt(1).previewView(), Qt::Key_Escape);
    EXPECT_EQ(previewAt(1).previewView().borderWidth(), 1);
}

// An open menu or dialog keeps its own use of Esc: closing itself.
TEST_F(PreviewArrangementTest, EscClosesAnOpenMenuAndLeavesFullScreenAlone)
{
    make({record("A", 1)});
    previewAt(0).enterFullScreen(screenNamed(QStringLiteral("Side")));
    QMenu* menu = previewAt(0).makeContextMenu();
    menu->popup(QPoint(1500, 100));
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(previewAt(0).isInFullScreen());

    QDialog dialog;
    dialog.open();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(previewAt(0).isInFullScreen());
}
