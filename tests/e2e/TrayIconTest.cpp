/*
 * Starts a system tray, launches the program hidden, and checks that its icon appears there and
 * that clicking it brings up the main window. The fixture owns both processes: SetUp brings up the
 * tray before the test body launches the program, and TearDown ends them in the reverse order.
 * What is on screen is read and clicked from outside, through DesktopProbe.
 */
#include "DesktopProbe.h"
#include "LumbraApp.h"
#include "Poll.h"
#include "X11Session.h"

#include <chrono>
#include <memory>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace lumbra::test;

namespace {

constexpr auto kStartTimeout = 30s;
constexpr auto kQuitTimeout = 15s;
// Anchored at both ends, so a longer title that merely contains this text does not match.
const QString mainTitle = QStringLiteral("^Lumbra!Lumbra!Lumbra!$");

// A real XEmbed tray on the session's display, for the length of one test.
class TrayIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        ASSERT_TRUE(m_workDir.isValid());
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        ASSERT_FALSE(trayer.isEmpty()) << "trayer is not installed (scripts/install-deps installs it)";
        m_tray.start(trayer,
                     {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                      QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--heighttype"),
                      QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32")});
        ASSERT_TRUE(m_tray.waitForStarted(5000));
        // A started process has not necessarily mapped its window yet. With --sync, xdotool blocks
        // until a visible trayer window exists, so the program finds a tray when it starts.
        ASSERT_FALSE(DesktopProbe::xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                            QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                            QStringLiteral("trayer")})
                         .isEmpty());
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp failed or skipped, so m_app may still be null. The program
        // quits while its tray is still there.
        if (m_app)
            m_app->quit(kQuitTimeout, HasFailure());
        m_tray.terminate();
        m_tray.waitForFinished(5000);
    }

    QTemporaryDir m_workDir;
    QProcess m_tray;
    std::unique_ptr<LumbraApp> m_app;
};

TEST_F(TrayIcon, AHiddenStartSitsInTheTrayAndAClickOnTheIconShowsTheMainWindow)
{
    m_app = std::make_unique<LumbraApp>(m_workDir.path());
    ASSERT_EQ(m_app->start({QStringLiteral("--hidden")}), QString());
    // The window Qt hands the tray is mapped only once the tray has embedded it; with the main
    // window closed it is the program's one window.
    QString icon;
    ASSERT_TRUE(pollUntil(
        [&] {
            icon = DesktopProbe::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--pid"), QString::number(m_app->processId())});
            return !icon.isEmpty();
        },
        kStartTimeout))
        << m_app->log().toStdString();
    // Checked before the click; otherwise a window that was open from the start would pass for the
    // click's result.
    EXPECT_TRUE(DesktopProbe::visibleWindows(mainTitle).isEmpty());
    const QRect area = DesktopProbe::clientArea(icon);

    DesktopProbe::clickAt(area.center());
    EXPECT_FALSE(DesktopProbe::waitForWindow(mainTitle, 5s).isEmpty()) << m_app->log().toStdString();
}

} // namespace
