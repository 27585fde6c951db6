#include "DesktopProbe.h"
#include "LumbraApp.h"
#include "Poll.h"
#include "PrivateXServer.h"
#include "SavedDisplaysFile.h"
#include "X11Session.h"
#include "XrandrProbe.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace lumbra::test;

namespace {

// Generous: the sanitizer build starts several times slower.
constexpr auto kStartTimeout = 30s;
constexpr auto kQuitTimeout = 15s;
// The program ends its monitors before it exits; this only covers the X server reading what it sent.
constexpr auto kSettleTimeout = 3s;

std::vector<ListedMonitor> monitorsOrEmpty()
{
    return XrandrProbe::monitors().value_or(std::vector<ListedMonitor>{});
}

// The program's own monitors: whatever the session did not have before the test.
std::vector<ListedMonitor> addedTo(const std::vector<ListedMonitor>& baseline)
{
    std::vector<ListedMonitor> added;
    for (const ListedMonitor& monitor : monitorsOrEmpty()) {
        if (std::find(baseline.begin(), baseline.end(), monitor) == baseline.end())
            added.push_back(monitor);
    }
    return added;
}

std::vector<ListedMonitor> expectedNamesAndSizes(const std::vector<SavedDisplay>& saved)
{
    std::vector<ListedMonitor> expected;
    for (const SavedDisplay& display : saved)
        expected.push_back({display.name, QRect(0, 0, display.width, display.height), {}, {}});
    return expected;
}

// Names and sizes alone, as the saved displays give them.
std::vector<ListedMonitor> withoutPositions(std::vector<ListedMonitor> monitors)
{
    for (ListedMonitor& monitor : monitors)
        monitor = {monitor.name, QRect(QPoint(0, 0), monitor.geometry.size()), {}, {}};
    return monitors;
}

class AppLifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        ASSERT_TRUE(m_workDir.isValid());
        const auto monitors = XrandrProbe::monitors();
        const auto screen = XrandrProbe::screenSize();
        ASSERT_TRUE(monitors && screen) << "xrandr cannot read the session's display";
        ASSERT_FALSE(monitors->empty()) << "the session has no physical monitor";
        m_baseline = *monitors;
        m_screenBefore = *screen;
    }

    void TearDown() override
    {
        // Asked, not killed, so that a run a failed assertion left behind still ends its monitors.
        if (m_app)
            m_app->quit(kQuitTimeout, HasFailure());
        restoreSession();
    }

    // The X server is shared by every test in turn: whatever a failed test left is removed, so the next
    // one fails for its own reasons only.
    void restoreSession() const
    {
        if (m_baseline.empty())
            return;
        for (const ListedMonitor& left : addedTo(m_baseline))
            QProcess::execute(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), left.name});
        if (XrandrProbe::screenSize() != m_screenBefore) {
            // On Xvfb this reports BadValue and exits 1, yet the size does change.
            QProcess::execute(
                QStringLiteral("xrandr"),
                {QStringLiteral("--fb"),
                 QStringLiteral("%1x%2").arg(m_screenBefore.width()).arg(m_screenBefore.height())});
        }
    }

    // A fresh run of the program in this test's folders, as m_app; the previous one is dropped.
    ::testing::AssertionResult startApp(const std::vector<std::pair<QString, QString>>& variables = {})
    {
        m_app = std::make_unique<LumbraApp>(m_workDir.path());
        for (const auto& [name, value] : variables)
            m_app->setVariable(name, value);
        const QString why = m_app->start();
        if (!why.isEmpty())
            return ::testing::AssertionFailure() << why.toStdString();
        return ::testing::AssertionSuccess();
    }

    bool writeSettings(const QByteArray& contents) const
    {
        return SavedDisplaysFile::write(LumbraApp::settingsPath(m_workDir.path()), contents);
    }

    bool waitForAdded(std::size_t count) const
    {
        return pollUntil([&] { return addedTo(m_baseline).size() == count; }, kStartTimeout);
    }

    bool waitForBaseline(std::chrono::milliseconds timeout) const
    {
        return pollUntil([&] { return monitorsOrEmpty() == m_baseline; }, timeout);
    }

    void expectQuitsCleanlyOn(int signal)
    {
        m_app->sendSignal(signal);
        ASSERT_TRUE(m_app->waitForExit(kQuitTimeout)) << "no exit after signal " << signal;
        EXPECT_TRUE(m_app->exitedCleanly()) << m_app->exitDescription().toStdString();
    }

    QTemporaryDir m_workDir;
    std::unique_ptr<LumbraApp> m_app;
    std::vector<ListedMonitor> m_baseline;
    QSize m_screenBefore;
};

class AppQuitSignal : public AppLifecycle, public ::testing::WithParamInterface<int> {};

TEST_P(AppQuitSignal, SavedDisplaysBecomeMonitorsInOrderAndGoOnQuit)
{
    const std::vector<SavedDisplay> saved{{"Studio", 1920, 1080}, {"Desk", 1280, 720}, {"Wall", 2560, 1440}};
    ASSERT_TRUE(writeSettings(SavedDisplaysFile::document(saved)));
    ASSERT_TRUE(startApp());

    ASSERT_TRUE(waitForAdded(saved.size())) << "monitors: " << ::testing::PrintToString(monitorsOrEmpty());
    const std::vector<ListedMonitor> ours = addedTo(m_baseline);
    EXPECT_EQ(withoutPositions(ours), expectedNamesAndSizes(saved));
    // Stored order is placement order: each one further right than the one before.
    for (std::size_t i = 1; i < ours.size(); ++i)
        EXPECT_GT(ours[i].geometry.left(), ours[i - 1].geometry.left()) << ours[i].name.toStdString();
    // Placed in free space, so no window meant for one of them lands on another monitor too.
    const std::vector<ListedMonitor> all = monitorsOrEmpty();
    for (const ListedMonitor& mine : ours) {
        for (const ListedMonitor& other : all) {
            if (other.name != mine.name) {
                EXPECT_FALSE(mine.geometry.intersects(other.geometry))
                    << mine.name.toStdString() << " overlaps " << other.name.toStdString();
            }
        }
    }

    expectQuitsCleanlyOn(GetParam());
    EXPECT_TRUE(waitForBaseline(kSettleTimeout)) << "left: " << ::testing::PrintToString(addedTo(m_baseline));
    EXPECT_TRUE(pollUntil([&] { return XrandrProbe::screenSize() == m_screenBefore; }, kSettleTimeout))
        << "framebuffer " << XrandrProbe::screenSize().value_or(QSize()).width() << "x"
        << XrandrProbe::screenSize().value_or(QSize()).height() << ", was " << m_screenBefore.width() << "x"
        << m_screenBefore.height();
}

INSTANTIATE_TEST_SUITE_P(Signals, AppQuitSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

TEST_F(AppLifecycle, NextStartSweepsTheMonitorsOfAKilledRun)
{
    const std::vector<SavedDisplay> saved{{"Left", 1600, 900}, {"Right", 1024, 768}};
    ASSERT_TRUE(writeSettings(SavedDisplaysFile::document(saved)));
    ASSERT_TRUE(startApp());
    ASSERT_TRUE(waitForAdded(saved.size())) << "monitors: " << ::testing::PrintToString(monitorsOrEmpty());

    m_app->sendSignal(SIGKILL);
    ASSERT_TRUE(m_app->waitForExit(kQuitTimeout));
    // Nobody deleted them: the X server keeps monitors beyond their creator.
    ASSERT_EQ(withoutPositions(addedTo(m_baseline)), expectedNamesAndSizes(saved));

    ASSERT_TRUE(writeSettings(SavedDisplaysFile::document({})));
    ASSERT_TRUE(startApp());
    EXPECT_TRUE(waitForBaseline(kStartTimeout)) << "left: " << ::testing::PrintToString(addedTo(m_baseline));
    EXPECT_TRUE(m_app->waitForMainWindow(kStartTimeout)) << m_app->exitDescription().toStdString();
    expectQuitsCleanlyOn(SIGTERM);
    EXPECT_TRUE(pollUntil([&] { return XrandrProbe::screenSize() == m_screenBefore; }, kSettleTimeout));
}

// Qt's X11 connection ends the program with exit() when the server goes: nothing of the program may
// be torn down from an exit handler then, or the way out crashes.
TEST_F(AppLifecycle, LosingTheXServerEndsTheProgramWithoutACrash)
{
    PrivateXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "no private Xvfb";
    const QByteArray sessionDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", server.display().toLocal8Bit());
    const auto restoreDisplay = qScopeGuard([&] { qputenv("DISPLAY", sessionDisplay); });

    ASSERT_TRUE(writeSettings(SavedDisplaysFile::document({{"Studio", 1280, 720}})));
    ASSERT_TRUE(startApp());
    ASSERT_TRUE(m_app->waitForMainWindow(kStartTimeout)) << m_app->exitDescription().toStdString();
    // The preview is open too: its window is what a late teardown would trip over.
    ASSERT_FALSE(DesktopProbe::waitForWindow(QStringLiteral("^Studio"), kStartTimeout).isEmpty());

    server.stop();
    ASSERT_TRUE(m_app->waitForExit(kQuitTimeout)) << "still running without its X server";
    EXPECT_FALSE(m_app->crashed()) << m_app->exitDescription().toStdString();
}

TEST_F(AppLifecycle, UnreadableSettingsStartWithNoDisplaysAndStayUntouched)
{
    static constexpr char kGarbage[] = "{\"savedDisplays.v1\": {\"base64\": \x01\xfe not json";
    const QByteArray garbage(kGarbage, sizeof kGarbage - 1);
    ASSERT_TRUE(writeSettings(garbage));
    ASSERT_TRUE(startApp());

    ASSERT_TRUE(m_app->waitForMainWindow(kStartTimeout)) << m_app->exitDescription().toStdString();
    // The restore runs right after start; give it the time a saved display takes to show up, and none may.
    EXPECT_FALSE(pollUntil([&] { return monitorsOrEmpty() != m_baseline; }, 1s))
        << "monitors: " << ::testing::PrintToString(monitorsOrEmpty());
    EXPECT_TRUE(m_app->isRunning()) << m_app->exitDescription().toStdString();

    expectQuitsCleanlyOn(SIGTERM);
    QFile file(LumbraApp::settingsPath(m_workDir.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
}

// A Wayland desktop that no backend serves, played on the X session: monitors of its X server would
// reach no one there, so none is made, and the saved displays stay as they were.
TEST_F(AppLifecycle, OnAWaylandDesktopThatNoBackendServesNoMonitorIsMadeAndTheSavedDisplaysStay)
{
    const QByteArray saved = SavedDisplaysFile::document({{QStringLiteral("Studio"), 1280, 720}});
    ASSERT_TRUE(writeSettings(saved));
    m_app = std::make_unique<LumbraApp>(m_workDir.path());
    m_app->setVariable(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    m_app->setVariable(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("lumbra-nowhere"));
    m_app->setVariable(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    // No session bus, so no compositor's screen cast either.
    m_app->setVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=%1/no-bus").arg(m_workDir.path()));
    ASSERT_EQ(m_app->start(), QString());

    ASSERT_TRUE(m_app->waitForMainWindow(kStartTimeout)) << m_app->exitDescription().toStdString();
    EXPECT_FALSE(pollUntil([&] { return monitorsOrEmpty() != m_baseline; }, 1s))
        << "monitors: " << ::testing::PrintToString(monitorsOrEmpty());
    EXPECT_TRUE(m_app->isRunning()) << m_app->exitDescription().toStdString();

    expectQuitsCleanlyOn(SIGTERM);
    QFile file(LumbraApp::settingsPath(m_workDir.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
}

// The running program is found through the X server, not through the second start's environment:
// a start with a runtime folder of its own, or with none, hands over as well and makes no display.
class AppSecondStart : public AppLifecycle, public ::testing::WithParamInterface<bool> {
protected:
    // The first run, with a saved display and its main window minimized, so that a hand-over shows.
    void startFirst()
    {
        ASSERT_TRUE(writeSettings(SavedDisplaysFile::document(m_saved)));
        ASSERT_TRUE(startApp());
        ASSERT_TRUE(waitForAdded(m_saved.size()))
            << "monitors: " << ::testing::PrintToString(monitorsOrEmpty());
        ASSERT_TRUE(m_app->waitForMainWindow(kStartTimeout)) << m_app->exitDescription().toStdString();
        m_main = DesktopProbe::visibleWindow(mainTitle);
        ASSERT_FALSE(m_main.isEmpty());
        // Asked again until it is minimized: a window manager that has not taken the new window in
        // yet ignores the request.
        QElapsedTimer sinceAsked;
        ASSERT_TRUE(pollUntil(
            [&] {
                if (!DesktopProbe::isViewable(m_main))
                    return true;
                if (!sinceAsked.isValid() || sinceAsked.elapsed() > 500) {
                    DesktopProbe::xdotool({QStringLiteral("windowminimize"), m_main});
                    sinceAsked.start();
                }
                return false;
            },
            5s));
    }

    // A second run in folders of its own, with the same saved display, so that a second run that
    // went on would double it; waited for until it ends.
    std::unique_ptr<LumbraApp> runSecond(bool withRuntimeDir)
    {
        EXPECT_TRUE(SavedDisplaysFile::write(LumbraApp::settingsPath(m_secondDir.path()),
                                             SavedDisplaysFile::document(m_saved)));
        auto second = std::make_unique<LumbraApp>(m_secondDir.path());
        if (!withRuntimeDir)
            second->removeVariable(QStringLiteral("XDG_RUNTIME_DIR"));
        EXPECT_EQ(second->start(), QString());
        EXPECT_TRUE(second->waitForExit(kQuitTimeout)) << "the second start runs on";
        return second;
    }

    static inline const QString mainTitle = QStringLiteral("^Lumbra!Lumbra!Lumbra!$");
    const std::vector<SavedDisplay> m_saved{{"Studio", 1280, 720}};
    QTemporaryDir m_secondDir;
    QString m_main;
};

TEST_P(AppSecondStart, HandsOverAndMakesNoDisplay)
{
    ASSERT_NO_FATAL_FAILURE(startFirst());
    const auto second = runSecond(GetParam());

    EXPECT_EQ(second->exitCode(), 0) << second->exitDescription().toStdString() << "\n"
                                     << second->log().toStdString();
    EXPECT_TRUE(pollUntil([&] { return DesktopProbe::isViewable(m_main); }, 5s))
        << m_app->log().toStdString();
    EXPECT_EQ(addedTo(m_baseline).size(), m_saved.size())
        << "monitors: " << ::testing::PrintToString(monitorsOrEmpty());
    EXPECT_TRUE(m_app->isRunning());
}

INSTANTIATE_TEST_SUITE_P(RuntimeFolder, AppSecondStart, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "OfItsOwn" : "Unset");
                         });

// The start at login: the saved displays and their previews come back, the main window stays
// closed until another start asks for it.
TEST_F(AppSecondStart, AHiddenStartMakesTheDisplaysAndShowsNoMainWindowUntilStartedAgain)
{
    ASSERT_TRUE(writeSettings(SavedDisplaysFile::document(m_saved)));
    m_app = std::make_unique<LumbraApp>(m_workDir.path());
    ASSERT_EQ(m_app->start({QStringLiteral("--hidden")}), QString());
    ASSERT_TRUE(waitForAdded(m_saved.size())) << "monitors: " << ::testing::PrintToString(monitorsOrEmpty());
    EXPECT_FALSE(DesktopProbe::waitForWindow(QStringLiteral("^Studio "), kStartTimeout).isEmpty())
        << m_app->log().toStdString();
    EXPECT_TRUE(DesktopProbe::visibleWindows(mainTitle).isEmpty());

    const auto second = runSecond(true);
    EXPECT_EQ(second->exitCode(), 0) << second->log().toStdString();
    EXPECT_FALSE(DesktopProbe::waitForWindow(mainTitle, 5s).isEmpty()) << m_app->log().toStdString();
    EXPECT_EQ(addedTo(m_baseline).size(), m_saved.size());
}

// A running program that does not answer (stopped here): the second start says so and ends with
// status 1 rather than make displays. Another user's program is told apart (see RemoteCommands).
TEST_F(AppSecondStart, ThatGetsNoAnswerSaysSoAndFails)
{
    ASSERT_NO_FATAL_FAILURE(startFirst());
    m_app->sendSignal(SIGSTOP);
    const auto resume = qScopeGuard([&] { m_app->sendSignal(SIGCONT); });

    const auto second = runSecond(true);
    EXPECT_EQ(second->exitCode(), 1) << second->exitDescription().toStdString();
    EXPECT_TRUE(second->log().contains(
        QStringLiteral("Lumbra is already running on this display, but it did not answer.")))
        << second->log().toStdString();
    EXPECT_EQ(addedTo(m_baseline).size(), m_saved.size())
        << "monitors: " << ::testing::PrintToString(monitorsOrEmpty());
}

// A subsystem's debug lines are off by default and turned on by its category.
TEST_F(AppLifecycle, DebugLinesOfASubsystemComeWithItsLoggingRule)
{
    ASSERT_TRUE(writeSettings(SavedDisplaysFile::document({{"Studio", 1280, 720}})));
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "with the rule" : "without");
        ASSERT_TRUE(on ? startApp({{QStringLiteral("QT_LOGGING_RULES"),
                                    QStringLiteral("lumbra.displays.debug=true")}})
                       : startApp());
        ASSERT_TRUE(waitForAdded(1));
        expectQuitsCleanlyOn(SIGTERM);
        EXPECT_EQ(m_app->log().contains(QStringLiteral("made Studio 1280 x 720")), on)
            << m_app->log().toStdString();
        ASSERT_TRUE(waitForBaseline(kSettleTimeout));
    }
}

} // namespace
