#include "manager/MainWindowPresence.h"

#include "PreviewManagerFixture.h"

#include <chrono>
#include <cmath>

#include <QWidget>

#include <gtest/gtest.h>

// The main window kept where a person sees it, on a desktop of two screens.

using namespace lumbra;
using lumbra::test::record;

namespace {

using MainWindowPresenceTest = test::PreviewManagerFixture;

// Where a window of the size of \a main's frame is centred on the 1440 × 875 primary screen.
QPoint centredOnPrimary(const QWidget& main)
{
    const QSize frame = main.frameGeometry().size();
    return QPoint(static_cast<int>(std::lround((1440 - frame.width()) / 2.0)),
                  static_cast<int>(std::lround((875 - frame.height()) / 2.0)));
}

} // namespace

// The main window must show at least 120 × 80 points on a screen that is not one of the
// program's own displays; otherwise it is centred on the first screen a person sees.
TEST_F(MainWindowPresenceTest, MainWindowIsBroughtBackOnlyWhenTooLittleOfItIsSeen)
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
TEST_F(MainWindowPresenceTest, MainWindowCheckFollowsTheRestore)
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
