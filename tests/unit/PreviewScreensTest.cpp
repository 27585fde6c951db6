#include "PreviewControllerFixture.h"

#include "preview/QtScreenSource.h"

#include <QGuiApplication>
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
