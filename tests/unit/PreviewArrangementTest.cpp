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
using lumbra::test::screenNamed;

namespace {

using PreviewArrangementTest = test::PreviewManagerFixture;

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

} // namespace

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
