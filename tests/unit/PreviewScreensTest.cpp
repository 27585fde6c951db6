#include "PreviewControllerFixture.h"

#include "capture/DisplayPreviewView.h"
#include "preview/QtScreenSource.h"

#include "FakeWindowHints.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <functional>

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

    // Only the screens a person sees; all of them when the filter passes none.
    m_qtScreens.setSeenFilter(
        [](const QScreen& screen) { return screen.name() != QStringLiteral("Primary"); });
    EXPECT_EQ(m_qtScreens.availableGeometries(), std::vector<QRect>{sideArea});
    m_qtScreens.setSeenFilter([](const QScreen&) { return false; });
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
    EXPECT_EQ(controller->level(), StackingLevel::FullScreen);
    EXPECT_EQ(controller->previewView().borderWidth(), 0);
    EXPECT_EQ(controller->titleOverlay().opacity(), 0.0);
    EXPECT_EQ(storedFrame(*controller), std::nullopt); // full-screen frames are never stored

    controller->enterFullScreen(screenNamed(QStringLiteral("Primary")));
    EXPECT_EQ(controller->window().geometry(), primaryArea);
    EXPECT_EQ(controller->savedFrame, before); // still the frame from before the first

    controller->exitFullScreen();
    EXPECT_FALSE(controller->isInFullScreen());
    EXPECT_EQ(controller->window().geometry(), before);
    EXPECT_EQ(controller->level(), StackingLevel::Normal);
    EXPECT_EQ(controller->previewView().borderWidth(), 1);
    controller->exitFullScreen(); // not in full screen: nothing
    EXPECT_EQ(controller->window().geometry(), before);
}

// Where a window manager handles full screen it is asked, with the monitor where it can be told
// one, else after the window has moved onto the screen; the level is its "above" state.
TEST_F(PreviewScreensTest, FullScreenThroughAWindowManagerOnOneScreenThenAnother)
{
    using State = WindowHints::State;
    for (const bool toldTheMonitor : {false, true}) {
        test::FakeWindowHints hints;
        hints.handlesMonitors = toldTheMonitor;
        const auto controller = makeController(makeDisplay(1920, 1080, 2), m_qtScreens);
        controller->setWindowHints(&hints);
        controller->show();
        const QWindow* handle = controller->window().windowHandle();
        EXPECT_FALSE(controller->window().windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            << "the flag stands in only without a window manager";
        EXPECT_EQ(hints.windows[handle].states, std::set<State>{State::Above});
        EXPECT_EQ(hints.windows[handle].role, "preview");
        controller->toggleFloating();
        EXPECT_TRUE(hints.windows[handle].states.empty());
        const QRect before = controller->window().geometry();

        for (const char* name : {"Side", "Primary"}) {
            QScreen* screen = screenNamed(QString::fromLatin1(name));
            controller->enterFullScreen(screen);
            EXPECT_TRUE(controller->window().windowState().testFlag(Qt::WindowFullScreen)) << name;
            EXPECT_EQ(hints.windows[handle].states, std::set<State>{State::Above}) << name;
            EXPECT_TRUE(hints.windows[handle].keptOnTop) << name;
            if (toldTheMonitor)
                EXPECT_EQ(hints.windows[handle].fullScreenMonitor, screen) << name;
            else
                EXPECT_EQ(controller->window().geometry(), screen->geometry()) << name;
        }
        controller->exitFullScreen();
        EXPECT_FALSE(controller->window().windowState().testFlag(Qt::WindowFullScreen));
        EXPECT_EQ(controller->window().geometry(), before);
        EXPECT_TRUE(hints.windows[handle].states.empty());
        EXPECT_FALSE(hints.windows[handle].keptOnTop);
        EXPECT_EQ(controller->window().windowHandle(), handle);
        controller->window().close();
    }
}

TEST_F(PreviewScreensTest, KeepOnTopTogglesBetweenFloatingAndNormal)
{
    const auto controller = makeController(makeDisplay(1920, 1080), m_qtScreens);
    EXPECT_EQ(controller->level(), StackingLevel::KeptOnTop);
    controller->toggleFloating();
    EXPECT_EQ(controller->level(), StackingLevel::Normal);
    EXPECT_FALSE(controller->window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    controller->toggleFloating();
    EXPECT_EQ(controller->level(), StackingLevel::KeptOnTop);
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
    EXPECT_EQ(wide->level(), StackingLevel::KeptOnTop);

    // A 1080 × 1920 display at position 0: height 853, (920, −58) with y upwards, top 875 + 58 − 853 = 80.
    const auto tall = makeController(makeDisplay(1080, 1920), m_qtScreens);
    tall->resetToDefaultPlacement(0);
    EXPECT_EQ(tall->window().geometry(), QRect(920, 80, 480, 853));
    // Positions 8 and 9 cascade like 0 and 1.
    tall->resetToDefaultPlacement(9);
    EXPECT_EQ(tall->window().geometry(), QRect(890, 110, 480, 853));
}

// The keys and the double-click of a preview on the second screen: F11 and a double-click toggle
// full screen on the screen the preview is on, the Menu key and Shift+F10 open the context menu at
// the pointer over the picture, else at the picture's centre.
TEST_F(PreviewScreensTest, KeysAndTheDoubleClickToggleFullScreenOrOpenTheMenu)
{
    const QRect frame(2000, -150, 640, 360); // on the second screen only
    const auto controller =
        makeController(makeDisplay(1920, 1080, 1, QStringLiteral("{{2000, -150}, {640, 360}}")), m_qtScreens);
    controller->show();
    DisplayPreviewView& view = controller->previewView();
    const QPoint inside(100, 80);
    const QPoint fromKey(2000 + 320, -150 + 180); // the picture's centre
    const auto key = [&view](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [&view, key, modifiers] { QTest::keyClick(&view, key, modifiers); };
    };
    const auto doubleClick = [&view, inside] {
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, inside);
        QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, inside);
        // Still held and dragged: the double-click must not have started a move of the window.
        QTest::mouseMove(&view, inside + QPoint(60, 40));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, inside + QPoint(60, 40));
    };
    const struct {
        const char* name;
        std::function<void()> act;
        bool opensMenu;
    } cases[] = {
        {"F11", key(Qt::Key_F11), false},
        {"double-click", doubleClick, false},
        {"Menu", key(Qt::Key_Menu), true},
        {"Shift+F10", key(Qt::Key_F10, Qt::ShiftModifier), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QCursor::setPos(5000, 3000); // over neither the preview nor any screen
        if (!c.opensMenu) {
            c.act();
            EXPECT_TRUE(controller->isInFullScreen());
            EXPECT_EQ(controller->window().geometry(), sideArea);
            c.act();
            EXPECT_FALSE(controller->isInFullScreen());
            EXPECT_EQ(controller->window().geometry(), frame);
            continue;
        }
        for (const QPoint at : {fromKey, frame.topLeft() + inside}) {
            if (at != fromKey)
                QCursor::setPos(at);
            c.act();
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            EXPECT_EQ(menu->geometry().topLeft(), at);
            EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Keep on Top"));
            menu->close();
        }
        EXPECT_FALSE(controller->isInFullScreen());
    }
}
