#include "PreviewControllerFixture.h"

#include "preview/QtScreenSource.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

const QRect primaryArea(0, 0, 1440, 875);
const QRect sideArea(1440, -200, 1920, 1080);

class PreviewScreensTest : public ::testing::Test, protected test::PreviewControllerFixture {
protected:
    QtScreenSource m_qtScreens;
};

TEST_F(PreviewScreensTest, ListsQtsScreensWithThePrimaryFirst)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), primaryArea);
    EXPECT_EQ(m_qtScreens.availableGeometries(), (std::vector<QRect>{primaryArea, sideArea}));
}

TEST_F(PreviewScreensTest, TheDefaultPlaceIsOnThePrimaryScreen)
{
    // With y growing upwards from the primary's bottom edge, serial 2's place is (890, 495);
    // pivoted on the primary's height its top edge is at 875 − 495 − 270 = 110.
    const auto controller = makeController(makeDisplay(1920, 1080, 2), m_qtScreens);
    EXPECT_EQ(controller->window().geometry(), QRect(890, 110, 480, 270));
    controller->show();
    EXPECT_EQ(controller->window().screen(), QGuiApplication::primaryScreen());
}

TEST_F(PreviewScreensTest, ARememberedFrameOnTheSecondScreenStaysThere)
{
    // Above the primary's top edge and right of it: only the second screen holds it.
    const auto controller =
        makeController(makeDisplay(1920, 1080, 1, QStringLiteral("{{2000, -150}, {640, 360}}")), m_qtScreens);
    EXPECT_EQ(controller->window().geometry(), QRect(2000, -150, 640, 360));
}

TEST_F(PreviewScreensTest, ARememberedFrameOffBothScreensComesBackToThePrimary)
{
    // Below the second screen and right of the primary: on neither.
    const auto controller =
        makeController(makeDisplay(1920, 1080, 1, QStringLiteral("{{1500, 900}, {640, 360}}")), m_qtScreens);
    EXPECT_EQ(controller->window().geometry(), QRect(40, 40, 640, 360));
}

} // namespace

namespace {

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

QStringList titles(const QMenu& menu)
{
    QStringList result;
    for (const QAction* action : menu.actions())
        result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

} // namespace

TEST_F(PreviewScreensTest, FullScreenOnOneScreenThenAnotherThenBack)
{
    const auto controller = makeController(makeDisplay(1920, 1080, 2), m_qtScreens);
    controller->show();
    controller->previewView().setBorderVisible(true);
    controller->previewView().updateBorder();
    controller->toggleFloating(); // level 0 before full screen
    const QRect before = controller->window().geometry();

    controller->enterFullScreen(screenNamed(QStringLiteral("Side")));
    EXPECT_TRUE(controller->isInFullScreen());
    EXPECT_EQ(controller->window().geometry(), sideArea); // the whole screen
    EXPECT_EQ(controller->level(), PreviewWindowController::fullScreenLevel);
    EXPECT_EQ(controller->previewView().borderWidth(), 0);
    EXPECT_EQ(controller->titleOverlay().opacity(), 0.0);
    EXPECT_EQ(storedFrame(*controller), std::nullopt); // full-screen frames are never stored

    controller->enterFullScreen(screenNamed(QStringLiteral("Primary")));
    EXPECT_EQ(controller->window().geometry(), primaryArea);
    EXPECT_EQ(controller->savedFrame, before); // still the frame from before the first

    controller->exitFullScreen();
    EXPECT_FALSE(controller->isInFullScreen());
    EXPECT_EQ(controller->window().geometry(), before);
    EXPECT_EQ(controller->level(), PreviewWindowController::normalLevel);
    EXPECT_EQ(controller->previewView().borderWidth(), 1);
    controller->exitFullScreen(); // not in full screen: nothing
    EXPECT_EQ(controller->window().geometry(), before);
}

TEST_F(PreviewScreensTest, KeepOnTopTogglesBetweenFloatingAndNormal)
{
    const auto controller = makeController(makeDisplay(1920, 1080), m_qtScreens);
    EXPECT_EQ(controller->level(), PreviewWindowController::floatingLevel);
    controller->toggleFloating();
    EXPECT_EQ(controller->level(), PreviewWindowController::normalLevel);
    EXPECT_FALSE(controller->window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    controller->toggleFloating();
    EXPECT_EQ(controller->level(), PreviewWindowController::floatingLevel);
    EXPECT_TRUE(controller->window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(PreviewScreensTest, MenuInAndOutOfFullScreen)
{
    const auto controller = makeController(makeDisplay(1920, 1080), m_qtScreens);
    // The preview's own display is the side screen here, so only the primary is offered.
    controller->screenNumber = [&](const QScreen* screen) -> std::optional<std::uint32_t> {
        if (screen->name() == QStringLiteral("Side"))
            return controller->display()->displayID();
        return std::nullopt;
    };
    controller->screenName = [](const QScreen* screen) { return QStringLiteral("Panel ") + screen->name(); };

    QMenu* menu = controller->makeContextMenu();
    ASSERT_TRUE(menu);
    const QStringList zoomItems{"Zoom In", "Zoom Out", "Actual Pixels", "Fit to Window"};
    EXPECT_EQ(titles(*menu), (QStringList{"Keep on Top", "-", "Full Screen On", "-"} + zoomItems +
                              QStringList{"-", "Reconnect Preview"}));
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    QMenu* screens = menu->actions()[2]->menu();
    ASSERT_TRUE(screens);
    EXPECT_EQ(titles(*screens), QStringList{QStringLiteral("Panel Primary (1440×875)")});

    screens->actions()[0]->trigger();
    EXPECT_TRUE(controller->isInFullScreen());
    menu = controller->makeContextMenu();
    EXPECT_EQ(titles(*menu), (QStringList{"Keep on Top", "-", "Exit Full Screen", "Full Screen On", "-"} +
                              zoomItems + QStringList{"-", "Reconnect Preview"}));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(menu->actions()[0]->isChecked()); // the level from before full screen
    menu->actions()[2]->trigger();
    EXPECT_FALSE(controller->isInFullScreen());
}

TEST_F(PreviewScreensTest, ResetPlacesByListPosition)
{
    // Position 1 on the 1440 × 875 primary: (890, 495) with y upwards, top 875 − 495 − 270 = 110.
    const auto wide = makeController(makeDisplay(1920, 1080), m_qtScreens);
    wide->toggleFloating();
    wide->enterFullScreen(screenNamed(QStringLiteral("Side")));
    wide->resetToDefaultPlacement(1);
    EXPECT_FALSE(wide->isInFullScreen());
    EXPECT_EQ(wide->window().geometry(), QRect(890, 110, 480, 270));
    EXPECT_EQ(wide->level(), PreviewWindowController::floatingLevel);

    // A 1080 × 1920 display at position 0: height 853, (920, −58) with y upwards, top 875 + 58 − 853 = 80.
    const auto tall = makeController(makeDisplay(1080, 1920), m_qtScreens);
    tall->resetToDefaultPlacement(0);
    EXPECT_EQ(tall->window().geometry(), QRect(920, 80, 480, 853));
    // Positions 8 and 9 cascade like 0 and 1.
    tall->resetToDefaultPlacement(9);
    EXPECT_EQ(tall->window().geometry(), QRect(890, 110, 480, 853));
}
