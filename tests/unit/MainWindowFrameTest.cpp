#include "ui/MainWindow.h"

#include "manager/DisplayManager.h"
#include "model/DisplayConfigCodec.h"
#include "model/SettingsKeys.h"
#include "ui/AppCommands.h"
#include "ui/ContentView.h"
#include "ui/DisplayListArea.h"
#include "ui/DisplayRow.h"

#include "FakeVirtualDisplayService.h"
#include "ManualScheduler.h"

#include <functional>

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumbra;

// GoogleTest finds PrintTo in the namespace of its argument, so this one has to stand where Qt
// declares QRect, also when Qt is built with a namespace of its own.
QT_BEGIN_NAMESPACE
// Rectangles in failure messages.
void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}
QT_END_NAMESPACE

namespace {

// The main window over a manager of fakes, on the one 1366 × 768 screen of this test program.
class MainWindowFrameTest : public ::testing::Test {
protected:
    void start(int displayCount,
               const std::function<void(test::FakeVirtualDisplayService::State&)>& server = {})
    {
        auto store = std::make_unique<SettingsStore>(settingsPath());
        if (!store->contains(SettingsKeys::savedDisplays)) {
            std::vector<DisplayConfig> saved;
            for (int i = 0; i < displayCount; ++i)
                saved.push_back(DisplayConfig{QUuid::createUuid(),
                                              QStringLiteral("Display %1").arg(i + 1),
                                              1280,
                                              720,
                                              60.0,
                                              static_cast<std::uint32_t>(i + 1),
                                              {},
                                              {},
                                              {},
                                              {}});
            store->setData(SettingsKeys::savedDisplays, *DisplayConfigCodec::encodeList(saved));
        }
        auto scheduler = std::make_unique<test::ManualScheduler>();
        test::ManualScheduler& clock = *scheduler;
        auto displays = std::make_unique<test::FakeVirtualDisplayService>();
        if (server)
            server(*displays->state());
        m_manager = std::make_unique<DisplayManager>(DisplayManager::Services{
            .store = std::move(store),
            .scheduler = std::move(scheduler),
            .displayService = std::move(displays),
        });
        clock.runPending();
        m_commands = std::make_unique<AppCommands>(*m_manager);
        m_state = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("state.json")));
        m_window = std::make_unique<MainWindow>(*m_manager, *m_commands, *m_state);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QCoreApplication::processEvents();
    }

    void stop()
    {
        // The window was given references to the other three objects and the commands one to the
        // manager, so whatever uses an object goes before it.
        m_window.reset();
        m_state.reset();
        m_commands.reset();
        m_manager.reset();
    }

    QString settingsPath() const { return m_dir.filePath(QStringLiteral("settings.json")); }
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Members are destroyed from the last one up, so a test that ends without stop() has the same
    // order, with the folder removed last.
    QTemporaryDir m_dir;
    std::unique_ptr<DisplayManager> m_manager;
    std::unique_ptr<AppCommands> m_commands;
    std::unique_ptr<SettingsStore> m_state;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowFrameTest, TwentyDisplaysScrollInsideAWindowThatFitsTheScreen)
{
    // The size limits tested here depend on the screen, so its size is checked first.
    ASSERT_EQ(screenArea(), QRect(0, 0, 1366, 768));
    start(20);
    ASSERT_EQ(m_manager->displays().size(), 20u);
    EXPECT_TRUE(screenArea().contains(m_window->frameGeometry()))
        << ::testing::PrintToString(m_window->frameGeometry());

    DisplayListArea& list = m_window->content().displayList();
    ASSERT_GT(list.verticalScrollBar()->maximum(), 0) << "the list does not scroll";
    // Every row can be brought into view, the last one too.
    const QList<DisplayRow*> rows = list.widget()->findChildren<DisplayRow*>();
    ASSERT_EQ(rows.size(), 20);
    list.ensureWidgetVisible(rows.back());
    // The row's corner is translated into viewport coordinates; the row is visible in full only if
    // this rectangle lies inside the viewport's own.
    const QRect last(rows.back()->mapTo(list.viewport(), QPoint()), rows.back()->size());
    EXPECT_TRUE(list.viewport()->rect().contains(last)) << ::testing::PrintToString(last);
}

TEST_F(MainWindowFrameTest, FewDisplaysShowEveryRowWithoutScrolling)
{
    start(3);
    EXPECT_EQ(m_window->content().displayList().verticalScrollBar()->maximum(), 0);
    const int before = m_window->height();
    m_manager->addNewDisplay(QStringLiteral("Fourth"), 1280, 720, 60);
    // The new row's layout request climbs one widget per turn of the loop.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_GT(m_window->height(), before) << "the window did not grow for the new row";
    EXPECT_EQ(m_window->content().displayList().verticalScrollBar()->maximum(), 0);
}

// However long what the server calls a display, each row's buttons stay inside the window, where
// they can be clicked, and the window keeps its width; the details give way, cut, and the whole text
// is their tooltip. The rows come after the window is shown, as at every start.
TEST_F(MainWindowFrameTest, ARowWithLongDetailsKeepsItsButtonsInsideTheWindow)
{
    struct Case {
        const char* what;
        QString serverName;
        QRect geometry;
    };
    const Case cases[] = {
        {"a compositor's virtual monitor", QStringLiteral("Virtual_LCD_(1)"), QRect(1280, 0, 1920, 1080)},
        {"a long output name", QString(24, u'W'), QRect(-10000, -10000, 1920, 1080)},
        {"a short name", QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(0, [&c](test::FakeVirtualDisplayService::State& server) {
            for (std::uint32_t id = server.nextID; id < server.nextID + 2; ++id) {
                server.serverNames[id] = c.serverName;
                server.geometries[id] = c.geometry;
            }
        });
        const int width = m_window->width();
        m_manager->addNewDisplay(QStringLiteral("Studio"), 1920, 1080, 59.94);
        m_manager->addNewDisplay(QStringLiteral("Wide"), 3840, 2160, 144);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        // The rows the list replaced go at the next turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(m_window->width(), width);

        const QRect inside = m_window->rect();
        const QList<DisplayRow*> rows =
            m_window->content().displayList().widget()->findChildren<DisplayRow*>();
        ASSERT_EQ(rows.size(), 2);
        for (const DisplayRow* row : rows) {
            for (const QAbstractButton* button : row->buttons()) {
                const QRect at(button->mapTo(m_window.get(), QPoint()), button->size());
                EXPECT_TRUE(inside.contains(at))
                    << button->objectName().toStdString() << " at " << ::testing::PrintToString(at)
                    << " outside " << ::testing::PrintToString(inside);
            }
            const auto* details = row->findChild<QLabel*>(QStringLiteral("details"));
            ASSERT_NE(details, nullptr);
            const QRect at(details->mapTo(m_window.get(), QPoint()), details->size());
            EXPECT_TRUE(inside.contains(at)) << ::testing::PrintToString(at);
            // Cut, the tooltip tells the rest; whole, the text is all there is.
            const QString full = DisplayRow::details(*row->display());
            EXPECT_EQ(details->toolTip(), details->text() == full ? QString() : full)
                << details->text().toStdString();
        }
        stop();
        QFile::remove(settingsPath());
        QFile::remove(m_dir.filePath(QStringLiteral("state.json")));
    }
}

// The frame is kept for the next start, and brought back onto the screen that exists then.
TEST_F(MainWindowFrameTest, TheFrameComesBackAtTheNextStartWithinTheScreen)
{
    start(2);
    m_window->setGeometry(200, 100, 600, 620);
    QCoreApplication::processEvents();
    m_window->saveFrame();
    // Read back instead of assumed, since the window's minimum size or the platform may alter the
    // geometry asked for.
    const QRect chosen = m_window->geometry();
    stop();

    start(2);
    EXPECT_EQ(m_window->geometry(), chosen);
    // As if the screen it was on were gone: far to the right.
    m_window->move(5000, 100);
    // With x at 5000 on a screen 1366 wide, the saved position cannot be used again. The next
    // start has to move the window but keep its size.
    m_window->saveFrame();
    stop();

    start(2);
    EXPECT_TRUE(screenArea().contains(m_window->frameGeometry()))
        << ::testing::PrintToString(m_window->frameGeometry());
    EXPECT_EQ(m_window->size(), chosen.size());
    // How the window was left is no setting: the settings file does not change for it.
    EXPECT_FALSE(SettingsStore(settingsPath()).contains(SettingsKeys::mainWindowFrame));
}

} // namespace
