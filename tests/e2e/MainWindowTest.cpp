#include "DesktopProbe.h"
#include "LumbraApp.h"
#include "Poll.h"
#include "SavedDisplaysFile.h"
#include "X11Session.h"
#include "XrandrProbe.h"

#include <chrono>
#include <csignal>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace lumbra::test;

namespace {

using D = DesktopProbe;

const QString mainTitle = QStringLiteral("^Lumbra!Lumbra!Lumbra!$");

// Where the pictures of this run are kept for a person to look at.
QString artefactPath(const QString& name)
{
    const QString dir = QStringLiteral(LUMBRA_E2E_ARTEFACT_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Places in the main window's own area. Its layout has a fixed width and the fonts of the session
// are fixed, so the controls stay where they are; the form sits above the display list.
const QPoint addButton(388, 165);
const QPoint firstRowEditButton(387, 286);

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { LUMBRA_REQUIRE_X11_SESSION(); }

    void TearDown() override
    {
        for (auto& app : m_apps) {
            app->sendSignal(SIGTERM);
            EXPECT_TRUE(app->waitForExit(15s));
        }
    }

    LumbraApp& start(const std::vector<SavedDisplay>& saved)
    {
        EXPECT_TRUE(SavedDisplaysFile::write(LumbraApp::settingsPath(m_work.path()),
                                             SavedDisplaysFile::document(saved)));
        return launch();
    }

    LumbraApp& launch()
    {
        m_apps.push_back(std::make_unique<LumbraApp>(m_work.path()));
        LumbraApp& app = *m_apps.back();
        EXPECT_EQ(app.start(), QString());
        return app;
    }

    QString waitForMain(LumbraApp& app)
    {
        QString main;
        EXPECT_TRUE(pollUntil(
            [&] {
                main = D::visibleWindow(mainTitle);
                return !main.isEmpty() || !app.isRunning();
            },
            30s))
            << app.log().toStdString();
        return main;
    }

    QTemporaryDir m_work;
    std::vector<std::unique_ptr<LumbraApp>> m_apps;
};

} // namespace

// A click on Add makes a monitor that the X server lists, and its preview window opens; the pencil
// opens the edit sheet over the main window.
TEST_F(MainWindowTest, AddMakesAMonitorWithItsPreviewAndThePencilOpensTheSheet)
{
    LumbraApp& app = start({});
    const QString main = waitForMain(app);
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(pollUntil([&] { return D::activeWindow() == main; }, 5s));
    const QRect area = D::clientArea(main);
    ASSERT_TRUE(area.isValid());
    EXPECT_TRUE(D::saveShot(main, artefactPath(QStringLiteral("main-window-empty.png"))));

    D::clickAt(area.topLeft() + addButton);
    EXPECT_TRUE(
        pollUntil([] { return XrandrProbe::monitor(QStringLiteral("Virtual_LCD_(1)")).has_value(); }, 10s))
        << app.log().toStdString();
    const QString preview =
        D::waitForWindow(QStringLiteral("^Virtual_LCD_\\(1\\) — 1920×1080$"), 10s);
    EXPECT_FALSE(preview.isEmpty());
    EXPECT_TRUE(D::saveShot(preview, artefactPath(QStringLiteral("preview.png"))));
    EXPECT_TRUE(D::saveShot(main, artefactPath(QStringLiteral("main-window.png"))));

    D::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
    D::clickAt(area.topLeft() + firstRowEditButton);
    const QString sheet = D::waitForWindow(QStringLiteral("^Edit Display$"), 5s);
    EXPECT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(D::saveShot(sheet, artefactPath(QStringLiteral("edit-sheet.png"))));
    D::key(QStringLiteral("Escape"));
    EXPECT_TRUE(pollUntil([&] { return D::visibleWindow(QStringLiteral("^Edit Display$")).isEmpty(); }, 5s));
    EXPECT_TRUE(XrandrProbe::monitor(QStringLiteral("Virtual_LCD_(1)")).has_value());
}

// Window-manager rules can tell the program's windows by their class and previews by their role.
TEST_F(MainWindowTest, WindowsCarryTheProgramsClassAndPreviewsTheirRole)
{
    LumbraApp& app = start({{QStringLiteral("Named"), 1280, 720}});
    const QString main = waitForMain(app);
    ASSERT_FALSE(main.isEmpty());
    const QString preview = D::waitForWindow(QStringLiteral("^Named — 1280×720$"), 10s);
    ASSERT_FALSE(preview.isEmpty());
    const QString programClass = QStringLiteral("WM_CLASS(STRING) = \"lumbra\", \"Lumbra\"");
    EXPECT_EQ(D::property(main, QStringLiteral("WM_CLASS")), programClass);
    EXPECT_EQ(D::property(preview, QStringLiteral("WM_CLASS")), programClass);
    EXPECT_EQ(D::property(preview, QStringLiteral("WM_WINDOW_ROLE")),
              QStringLiteral("WM_WINDOW_ROLE(STRING) = \"preview\""));
}

// Closing the main window leaves the program running with its displays; Ctrl+0 from a preview
// brings back exactly one main window, also when pressed again.
TEST_F(MainWindowTest, CtrlZeroBringsBackOneMainWindow)
{
    LumbraApp& app = start({{QStringLiteral("Stage"), 1280, 720}});
    const QString main = waitForMain(app);
    ASSERT_FALSE(main.isEmpty());
    const QString preview = D::waitForWindow(QStringLiteral("^Stage — 1280×720$"), 10s);
    ASSERT_FALSE(preview.isEmpty());

    D::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
    D::key(QStringLiteral("alt+F4")); // the window manager's close
    ASSERT_TRUE(pollUntil([&] { return D::visibleWindows(mainTitle).isEmpty(); }, 5s));
    EXPECT_TRUE(app.isRunning());
    EXPECT_TRUE(XrandrProbe::monitor(QStringLiteral("Stage")).has_value());

    D::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), preview});
    D::key(QStringLiteral("ctrl+0"));
    EXPECT_TRUE(pollUntil([&] { return D::visibleWindows(mainTitle).size() == 1; }, 5s))
        << app.log().toStdString();
    D::key(QStringLiteral("ctrl+0"));
    EXPECT_TRUE(pollUntil([&] { return D::activeWindow() == D::visibleWindow(mainTitle); }, 5s));
    EXPECT_EQ(D::visibleWindows(mainTitle).size(), 1);
}

// A second start hands over to the running program, which brings up its main window; the
// second process ends at once and made nothing.
TEST_F(MainWindowTest, ASecondStartRaisesTheRunningOneAndEnds)
{
    LumbraApp& first = start({{QStringLiteral("Stage"), 1280, 720}});
    const QString main = waitForMain(first);
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(pollUntil([] { return XrandrProbe::monitor(QStringLiteral("Stage")).has_value(); }, 10s));
    const std::size_t monitors = XrandrProbe::monitors().value_or(std::vector<ListedMonitor>{}).size();
    D::xdotool({QStringLiteral("windowminimize"), main});
    ASSERT_TRUE(pollUntil([&] { return !D::isViewable(main); }, 5s));

    LumbraApp& second = launch();
    EXPECT_TRUE(second.waitForExit(15s));
    EXPECT_TRUE(second.exitedCleanly()) << second.exitDescription().toStdString();
    EXPECT_TRUE(pollUntil([&] { return D::isViewable(main) && D::activeWindow() == main; }, 5s))
        << first.log().toStdString();
    EXPECT_TRUE(first.isRunning());
    EXPECT_EQ(XrandrProbe::monitors().value_or(std::vector<ListedMonitor>{}).size(), monitors);
    EXPECT_EQ(D::visibleWindows(mainTitle).size(), 1);
}
