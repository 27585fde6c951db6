// The real program on a private headless GNOME session: its displays are the compositor's monitors.
#include "GnomeSession.h"
#include "LumbraApp.h"
#include "Poll.h"
#include "SavedDisplaysFile.h"

#include <csignal>
#include <vector>

#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace lumbra::test {
namespace {

struct CompositorMonitor {
    int connector = 0; ///< N of "Meta-N"; the compositor counts them up as they are made
    QSize size;
};

// The compositor's virtual monitors made for screen casts, oldest first, read with the gdbus tool so
// the test shares nothing with the program's own D-Bus code.
std::vector<CompositorMonitor> screenCastMonitors()
{
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 QStringLiteral("org.gnome.Mutter.DisplayConfig"), QStringLiteral("--object-path"),
                 QStringLiteral("/org/gnome/Mutter/DisplayConfig"), QStringLiteral("--method"),
                 QStringLiteral("org.gnome.Mutter.DisplayConfig.GetCurrentState")});
    if (!gdbus.waitForFinished(5000) || gdbus.exitCode() != 0)
        return {};
    // A monitor is ((connector, vendor, product, serial), [(id, width, height, ...), ...], props).
    static const QRegularExpression monitor(QStringLiteral(
        R"(\('Meta-(\d+)', '[^']*', 'Virtual remote monitor', '[^']*'\), \[\('[^']*', (\d+), (\d+))"));
    std::vector<CompositorMonitor> found;
    auto it = monitor.globalMatch(QString::fromUtf8(gdbus.readAllStandardOutput()));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        found.push_back({m.captured(1).toInt(), QSize(m.captured(2).toInt(), m.captured(3).toInt())});
    }
    std::sort(found.begin(), found.end(), [](const CompositorMonitor& a, const CompositorMonitor& b) {
        return a.connector < b.connector;
    });
    return found;
}

std::vector<QSize> sizesOf(const std::vector<CompositorMonitor>& monitors)
{
    std::vector<QSize> sizes;
    for (const CompositorMonitor& m : monitors)
        sizes.push_back(m.size);
    return sizes;
}

class GnomeAppEnd : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_GNOME_SESSION();
        ASSERT_TRUE(m_workDir.isValid());
        // The program gets a runtime folder of its own (for its hand-over socket), so PipeWire's
        // socket is named apart.
        qputenv("PIPEWIRE_RUNTIME_DIR", qgetenv("XDG_RUNTIME_DIR"));
        ASSERT_TRUE(screenCastMonitors().empty()) << "an earlier test left a monitor behind";
    }

    QTemporaryDir m_workDir;
};

TEST_P(GnomeAppEnd, SavedDisplaysBecomeCompositorMonitorsInOrderAndNoneOutlivesTheProgram)
{
    ASSERT_TRUE(
        SavedDisplaysFile::write(LumbraApp::settingsPath(m_workDir.path()),
                                 SavedDisplaysFile::document({{QStringLiteral("Left"), 1920, 1080},
                                                              {QStringLiteral("Right"), 1280, 720}})));
    LumbraApp app(m_workDir.path());
    // As the session's own programs see it, so the program picks GNOME by itself.
    for (const char* name : {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "PIPEWIRE_RUNTIME_DIR"})
        app.setVariable(QString::fromLatin1(name), qEnvironmentVariable(name));
    ASSERT_EQ(app.start(), QString());
    const std::vector<QSize> expected = {QSize(1920, 1080), QSize(1280, 720)};
    EXPECT_TRUE(pollUntil([&] { return sizesOf(screenCastMonitors()) == expected; }, 20s))
        << app.log().toStdString();

    app.sendSignal(GetParam());
    ASSERT_TRUE(app.waitForExit(10s));
    // A kill skips every clean-up of the program's own: the compositor ends the sessions with the
    // program's bus connection.
    EXPECT_TRUE(pollUntil([] { return screenCastMonitors().empty(); }, 5s)) << app.log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, GnomeAppEnd, ::testing::Values(SIGTERM, SIGKILL),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGKILL ? std::string("KILL") : std::string("TERM");
                         });

// The session's Wayland socket without its XWayland: Qt has nothing to show X11 windows on, so the
// program says what it needs and ends with status 1 instead of aborting, and makes no monitor.
TEST(GnomeAppWithoutXWayland, SaysItNeedsAnXDisplayAndFails)
{
    LUMBRA_REQUIRE_GNOME_SESSION();
    QTemporaryDir workDir;
    ASSERT_TRUE(workDir.isValid());
    LumbraApp app(workDir.path());
    for (const char* name : {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY"})
        app.setVariable(QString::fromLatin1(name), qEnvironmentVariable(name));
    app.removeVariable(QStringLiteral("DISPLAY"));
    app.removeVariable(QStringLiteral("QT_QPA_PLATFORM"));
    ASSERT_EQ(app.start(), QString());
    ASSERT_TRUE(app.waitForExit(10s)) << app.log().toStdString();
    EXPECT_EQ(app.exitCode(), 1) << app.exitDescription().toStdString();
    EXPECT_EQ(app.log().toStdString(),
              "Lumbra needs an X display (XWayland on this Wayland desktop), and DISPLAY is not set.\n");
    EXPECT_TRUE(screenCastMonitors().empty());
}

} // namespace
} // namespace lumbra::test
