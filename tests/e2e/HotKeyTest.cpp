/*
 * Drives the real program on an X11 session with xdotool and checks that its windows return to
 * their places. The first two tests follow one course: save a display, start the program, move the
 * preview away, minimise the main window, then trigger the reset by key or by a second process and
 * poll until the windows are back. The disturbance has to be seen to land before the trigger, or
 * the final checks could pass on windows that never moved. The third test gives the command with
 * no program to take it.
 */
#include "DesktopProbe.h"
#include "LumbraApp.h"
#include "Poll.h"
#include "SavedDisplaysFile.h"
#include "X11Session.h"

#include <chrono>
#include <csignal>

#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace lumbra::test;

namespace {

using D = DesktopProbe;

} // namespace

// The emergency combination brings the main window back while another window has the focus.
TEST(HotKey, BringsUpTheMainWindowFromAnywhere)
{
    LUMBRA_REQUIRE_X11_SESSION();
    // Declared before the program object and so destroyed after it: ~LumbraApp kills what still
    // runs before the folder is removed.
    QTemporaryDir work;
    ASSERT_TRUE(
        SavedDisplaysFile::write(LumbraApp::settingsPath(work.path()),
                                 SavedDisplaysFile::document({{QStringLiteral("Studio"), 1280, 720}})));
    LumbraApp app(work.path());
    ASSERT_EQ(app.start(), QString());
    // Any visible window of the process ends this wait, the preview included, so the title search
    // below has to pick out the main one.
    ASSERT_TRUE(app.waitForMainWindow(30s)) << app.log().toStdString();
    const QString main = D::visibleWindow(QStringLiteral("^Lumbra!Lumbra!Lumbra!$"));
    ASSERT_FALSE(main.isEmpty());
    // The display's preview, moved away from its place.
    const QString preview = D::waitForWindow(QStringLiteral("^Studio — 1280×720$"), 10s);
    ASSERT_FALSE(preview.isEmpty());
    D::xdotool({QStringLiteral("windowmove"), preview, QStringLiteral("100"), QStringLiteral("500")});
    ASSERT_TRUE(pollUntil([&] { return D::positionOf(preview) == QPoint(100, 500); }, 5s));

    D::xdotool({QStringLiteral("windowminimize"), main});
    ASSERT_TRUE(pollUntil([&] { return !D::isViewable(main); }, 5s));
    EXPECT_NE(D::activeWindow(), main);

    // No window is named, so xdotool types the keys through the X server as a keyboard would, not
    // to one chosen window.
    D::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+super+Escape")});
    EXPECT_TRUE(pollUntil([&] { return D::isViewable(main) && D::activeWindow() == main; }, 5s))
        << app.log().toStdString();
    // Back at the first place of the cascade: 40 in from the right of the 1920-wide screen, 80 down.
    EXPECT_TRUE(pollUntil([&] { return D::positionOf(preview) == QPoint(1400, 80); }, 5s))
        << D::positionOf(preview).x() << "," << D::positionOf(preview).y();

    app.sendSignal(SIGTERM);
    EXPECT_TRUE(app.waitForExit(15s));
}

// On GNOME the desktop runs "lumbra --reset-previews" on the combination; handed to the running
// program, it does what the hot key does, and the second process ends at once.
TEST(HotKey, ResetPreviewsOnTheCommandLineIsHandedToTheRunningProgram)
{
    LUMBRA_REQUIRE_X11_SESSION();
    QTemporaryDir work;
    ASSERT_TRUE(
        SavedDisplaysFile::write(LumbraApp::settingsPath(work.path()),
                                 SavedDisplaysFile::document({{QStringLiteral("Studio"), 1280, 720}})));
    LumbraApp app(work.path());
    ASSERT_EQ(app.start(), QString());
    ASSERT_TRUE(app.waitForMainWindow(30s)) << app.log().toStdString();
    const QString main = D::visibleWindow(QStringLiteral("^Lumbra!Lumbra!Lumbra!$"));
    ASSERT_FALSE(main.isEmpty());
    const QString preview = D::waitForWindow(QStringLiteral("^Studio — 1280×720$"), 10s);
    ASSERT_FALSE(preview.isEmpty());
    D::xdotool({QStringLiteral("windowmove"), preview, QStringLiteral("100"), QStringLiteral("500")});
    ASSERT_TRUE(pollUntil([&] { return D::positionOf(preview) == QPoint(100, 500); }, 5s));
    D::xdotool({QStringLiteral("windowminimize"), main});
    ASSERT_TRUE(pollUntil([&] { return !D::isViewable(main); }, 5s));

    // The same work folder gives both processes the same XDG_RUNTIME_DIR. They share the log file
    // too, which start() opens for appending, so the first program's output is kept.
    LumbraApp reset(work.path());
    ASSERT_EQ(reset.start({QStringLiteral("--reset-previews")}), QString());
    ASSERT_TRUE(reset.waitForExit(15s));
    EXPECT_EQ(reset.exitCode(), 0) << reset.exitDescription().toStdString();
    // 1920 − 40 − 1400 leaves 480 for the preview's width.
    EXPECT_TRUE(pollUntil([&] { return D::positionOf(preview) == QPoint(1400, 80); }, 5s))
        << D::positionOf(preview).x() << "," << D::positionOf(preview).y();
    EXPECT_TRUE(pollUntil([&] { return D::isViewable(main); }, 5s)) << app.log().toStdString();
    // Two matches would mean that the second process had opened a main window of its own.
    EXPECT_EQ(D::visibleWindows(QStringLiteral("^Lumbra!Lumbra!Lumbra!$")).size(), 1);

    app.sendSignal(SIGTERM);
    EXPECT_TRUE(app.waitForExit(15s));
}

TEST(HotKey, ResetPreviewsWithoutARunningProgramSaysSoAndFails)
{
    LUMBRA_REQUIRE_X11_SESSION();
    QTemporaryDir work;
    LumbraApp reset(work.path());
    ASSERT_EQ(reset.start({QStringLiteral("--reset-previews")}), QString());
    ASSERT_TRUE(reset.waitForExit(15s));
    // 1 is a status the program returned itself; exitCode() gives -1 after a crash.
    EXPECT_EQ(reset.exitCode(), 1) << reset.exitDescription().toStdString();
    EXPECT_TRUE(reset.log().contains(QStringLiteral("Lumbra is not running"))) << reset.log().toStdString();
    EXPECT_TRUE(D::visibleWindows(QStringLiteral("^Lumbra!Lumbra!Lumbra!$")).isEmpty());
}
