// The real program on a private headless GNOME session: its displays are the compositor's monitors.
#include "AccessibleTree.h"
#include "DesktopProbe.h"
#include "GnomeSession.h"
#include "LumbraApp.h"
#include "Poll.h"
#include "SavedDisplaysFile.h"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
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

// Runs the session script's \a command (stop-pipewire, start-pipewire); true when it succeeded.
bool sessionCommand(const QString& command)
{
    QProcess script;
    script.start(QStringLiteral(LUMBRA_SOURCE_DIR "/scripts/gnome-session"),
                 {command, QStringLiteral("--dir"), qEnvironmentVariable("LUMBRA_GNOME_SESSION_DIR")});
    return script.waitForFinished(30000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

struct CommandRun {
    int exitCode = -1;
    QString output;
};

// A run of the command line in folders of its own, as from another shell, waited for.
CommandRun command(const QStringList& arguments)
{
    QTemporaryDir dir;
    LumbraApp app(dir.path());
    if (!app.start(arguments).isEmpty() || !app.waitForExit(15s))
        return {};
    return {app.exitCode(), app.log()};
}

// The program's displays as `--list --json` from another shell gives them; empty when it did not answer.
QJsonArray listed()
{
    const CommandRun run = command({QStringLiteral("--list"), QStringLiteral("--json")});
    if (run.exitCode != 0)
        return {};
    return QJsonDocument::fromJson(run.output.toUtf8()).object().value(u"displays").toArray();
}

// The running program while the session's PipeWire ends and comes back, as a user's restart of it does,
// or stalls.
class GnomeAppHealing : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_GNOME_SESSION();
        ASSERT_TRUE(m_workDir.isValid());
        qputenv("PIPEWIRE_RUNTIME_DIR", qgetenv("XDG_RUNTIME_DIR"));
        ASSERT_TRUE(screenCastMonitors().empty()) << "an earlier test left a monitor behind";
    }

    void TearDown() override
    {
        if (m_pipeWireStopped) {
            EXPECT_TRUE(sessionCommand(QStringLiteral("start-pipewire")));
        }
        if (m_wirePlumberStopped) {
            EXPECT_TRUE(sessionCommand(QStringLiteral("start-wireplumber")));
        }
        if (m_app) {
            m_app->sendSignal(SIGTERM);
            EXPECT_TRUE(m_app->waitForExit(15s));
            if (HasFailure())
                std::cerr << "--- lumbra output ---\n" << m_app->log().toStdString() << "--- end ---\n";
        }
    }

    // With \a accessible the program joins the session's accessibility tree, where a test finds its
    // controls.
    void startProgram(const std::vector<SavedDisplay>& saved, bool accessible = false)
    {
        ASSERT_TRUE(SavedDisplaysFile::write(LumbraApp::settingsPath(m_workDir.path()),
                                             SavedDisplaysFile::document(saved)));
        m_app = std::make_unique<LumbraApp>(m_workDir.path());
        for (const char* name : {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "PIPEWIRE_RUNTIME_DIR"})
            m_app->setVariable(QString::fromLatin1(name), qEnvironmentVariable(name));
        if (accessible)
            m_app->setVariable(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        ASSERT_EQ(m_app->start(), QString());
    }

    QTemporaryDir m_workDir;
    std::unique_ptr<LumbraApp> m_app;
    bool m_pipeWireStopped = false;
    bool m_wirePlumberStopped = false;
};

// Every display listed live names a monitor the compositor lists, and no two name the same one.
bool liveOnListedMonitors(const QJsonArray& displays, std::size_t count)
{
    std::set<QString> monitors;
    for (const CompositorMonitor& monitor : screenCastMonitors())
        monitors.insert(QStringLiteral("Meta-%1").arg(monitor.connector));
    std::set<QString> named;
    for (const QJsonValue& value : displays) {
        const QJsonObject display = value.toObject();
        if (!display.value(u"live").toBool() || !monitors.contains(display.value(u"serverName").toString()))
            return false;
        named.insert(display.value(u"serverName").toString());
    }
    return std::size_t(displays.size()) == count && named.size() == count;
}

TEST_F(GnomeAppHealing, APipeWireRestartEndsTheDisplaysAtOnceAndTheyComeBackWithinTwentySeconds)
{
    ASSERT_NO_FATAL_FAILURE(
        startProgram({{QStringLiteral("Left"), 1920, 1080}, {QStringLiteral("Right"), 1280, 720}}));
    ASSERT_TRUE(pollUntil([] { return liveOnListedMonitors(listed(), 2); }, 20s))
        << m_app->log().toStdString();

    ASSERT_TRUE(sessionCommand(QStringLiteral("stop-pipewire")));
    m_pipeWireStopped = true;
    QJsonArray down;
    const bool ended = pollUntil(
        [&] {
            down = listed();
            return down.size() == 2 && std::none_of(down.begin(), down.end(), [](const QJsonValue& d) {
                       return d.toObject().value(u"live").toBool();
                   });
        },
        5s);
    ASSERT_TRUE(ended) << QJsonDocument(down).toJson().toStdString();
    for (const QJsonValue& value : down) {
        const QJsonObject display = value.toObject();
        EXPECT_FALSE(display.contains(u"serverName")) << "a connector the compositor does not list";
        EXPECT_FALSE(display.value(u"problem").toString().isEmpty()) << "no words for why it is not live";
    }

    ASSERT_TRUE(sessionCommand(QStringLiteral("start-pipewire")));
    m_pipeWireStopped = false;
    QElapsedTimer healing;
    healing.start();
    EXPECT_TRUE(pollUntil([] { return liveOnListedMonitors(listed(), 2); }, 20s))
        << QJsonDocument(listed()).toJson().toStdString();
    std::cout << "[          ] live again " << healing.elapsed() << " ms after PipeWire's start\n";
    // Made again in the order their losses came, each at its own size.
    std::vector<QSize> sizes = sizesOf(screenCastMonitors());
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(1280, 720), QSize(1920, 1080)}));
}

// Without its session manager PipeWire links no stream, so a display waits for its stream until the
// wait ends. Meanwhile the program answers: every list at once, a second display with why not.
TEST_F(GnomeAppHealing, WhileADisplayWaitsOnAStalledPipeWireOtherRequestsAreAnswered)
{
    ASSERT_NO_FATAL_FAILURE(startProgram({}));
    ASSERT_TRUE(pollUntil([] { return command({QStringLiteral("--list")}).exitCode == 0; }, 20s));
    ASSERT_TRUE(sessionCommand(QStringLiteral("stop-wireplumber")));
    m_wirePlumberStopped = true;

    // Two at once: whichever comes first waits on the stream, the other finds it busy.
    QTemporaryDir firstDir, secondDir;
    LumbraApp first(firstDir.path()), second(secondDir.path());
    ASSERT_EQ(first.start({QStringLiteral("--add"), QStringLiteral("First"), QStringLiteral("1280x720")}),
              QString());
    ASSERT_EQ(second.start({QStringLiteral("--add"), QStringLiteral("Second"), QStringLiteral("800x600")}),
              QString());
    // A list waits a second for its answer; a loop held by the wait would leave one unanswered.
    QElapsedTimer listing;
    listing.start();
    int lists = 0;
    while (listing.elapsed() < 1500) {
        const CommandRun list = command({QStringLiteral("--list"), QStringLiteral("--json")});
        ASSERT_EQ(list.exitCode, 0) << "list " << lists << ": " << list.output.toStdString();
        ++lists;
    }
    EXPECT_TRUE(first.isRunning() || second.isRunning()) << "no display waited on the stream";

    ASSERT_TRUE(first.waitForExit(15s));
    ASSERT_TRUE(second.waitForExit(15s));
    const QString stalled = QStringLiteral("The picture stream that keeps it alive could not be set up.");
    const QString busy = QStringLiteral("Lumbra is making another display. Try again in a moment.");
    const QString logs = first.log() + second.log();
    EXPECT_EQ(first.exitCode(), 1);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(logs.count(stalled), 1) << logs.toStdString();
    EXPECT_EQ(logs.count(busy), 1) << logs.toStdString();
    EXPECT_TRUE(listed().isEmpty()) << "a refused display is not listed";
    EXPECT_TRUE(screenCastMonitors().empty());
}

// Keys typed into the program's windows in XWayland, where Qt follows GNOME's theme: Return adds from
// the form's name field and saves from the edit sheet, also when the focus is on one of its closed
// lists (the theme would press a group box's check box with it, and open the list); Ctrl+Z undoes a
// removal while the name field has the focus.
TEST_F(GnomeAppHealing, ReturnAddsAndSavesAndCtrlZUndoesARemoval)
{
    using D = DesktopProbe;
    // The controls are clicked where the accessibility tree says they are, as a screen reader finds them.
    const std::optional<AccessibleTree> tree = AccessibleTree::open();
    ASSERT_TRUE(tree) << "the session has no accessibility bus";
    ASSERT_NO_FATAL_FAILURE(startProgram({}, true));
    const QString settings = LumbraApp::settingsPath(m_workDir.path());
    const QString title = QStringLiteral("Lumbra!Lumbra!Lumbra!");
    const QString main = D::waitForWindow(u'^' + title + u'$', 30s);
    ASSERT_FALSE(main.isEmpty());
    ASSERT_TRUE(pollUntil([&] { return D::activeWindow() == main; }, 10s));
    const auto control = [&](const QString& role, const QString& name) {
        std::optional<QRect> found;
        pollUntil(
            [&] { return (found = tree->find(QStringLiteral("Lumbra"), title, role, name)).has_value(); },
            10s);
        return found;
    };

    // The name field has the focus when the window opens.
    D::xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Studio")});
    D::key(QStringLiteral("Return"));
    EXPECT_TRUE(pollUntil(
        [&] { return SavedDisplaysFile::names(settings) == std::vector{QStringLiteral("Studio")}; }, 20s));
    ASSERT_TRUE(pollUntil([] { return screenCastMonitors().size() == 1; }, 20s));

    // The one row's pencil.
    const std::optional<QRect> pencil = control(QStringLiteral("push button"), QStringLiteral("Edit"));
    ASSERT_TRUE(pencil) << "no Edit button in the main window";
    D::clickAt(pencil->center());
    const QString sheet = D::waitForWindow(QStringLiteral("^Edit Display$"), 10s);
    ASSERT_FALSE(sheet.isEmpty());
    ASSERT_TRUE(pollUntil([&] { return D::activeWindow() == sheet; }, 10s));
    D::key(QStringLiteral("ctrl+a"));
    D::xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Booth")});
    D::key(QStringLiteral("Tab")); // onto the resolution list
    D::key(QStringLiteral("Return"));
    EXPECT_TRUE(pollUntil(
        [&] { return SavedDisplaysFile::names(settings) == std::vector{QStringLiteral("Booth")}; }, 20s));
    EXPECT_TRUE(pollUntil([] { return D::visibleWindows(QStringLiteral("^Edit Display$")).isEmpty(); }, 5s));

    // After the trash, a click into the name field: the field has nothing to undo, so Ctrl+Z there
    // undoes the removal. The row is made again after the edit, so its buttons are looked up anew.
    const std::optional<QRect> trash = control(QStringLiteral("push button"), QStringLiteral("Remove"));
    ASSERT_TRUE(trash) << "no Remove button in the main window";
    D::clickAt(trash->center());
    ASSERT_TRUE(pollUntil([&] { return SavedDisplaysFile::names(settings) == std::vector<QString>{}; }, 10s));
    const std::optional<QRect> nameField = control(QStringLiteral("text"), QStringLiteral("Name"));
    ASSERT_TRUE(nameField) << "no name field in the main window";
    D::clickAt(nameField->center());
    D::key(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(pollUntil(
        [&] { return SavedDisplaysFile::names(settings) == std::vector{QStringLiteral("Booth")}; }, 10s));
}

// One logical monitor of the compositor's layout, with the one monitor it shows.
struct LaidOut {
    QString connector;
    QString mode;
    QRect area;
    double scale = 1;
    unsigned transform = 0;
    bool primary = false;
};

// The compositor's layout as GNOME Settings reads it, through busctl, apart from the program's own
// D-Bus code; nothing when it cannot be read.
std::optional<std::pair<unsigned, std::vector<LaidOut>>> compositorLayout()
{
    QProcess busctl;
    busctl.start(QStringLiteral("busctl"),
                 {QStringLiteral("--address=") + qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                  QStringLiteral("--json=short"), QStringLiteral("call"),
                  QStringLiteral("org.gnome.Mutter.DisplayConfig"),
                  QStringLiteral("/org/gnome/Mutter/DisplayConfig"),
                  QStringLiteral("org.gnome.Mutter.DisplayConfig"), QStringLiteral("GetCurrentState")});
    if (!busctl.waitForFinished(5000) || busctl.exitCode() != 0)
        return std::nullopt;
    const QJsonArray data =
        QJsonDocument::fromJson(busctl.readAllStandardOutput()).object().value(u"data").toArray();
    // (serial, monitors ((connector, ...), modes (id, w, h, ..., props)), logical (x, y, scale, transform,
    // primary, monitors), props)
    std::map<QString, std::pair<QString, QSize>> currentModes;
    for (const QJsonValue& monitor : data.at(1).toArray()) {
        const QString connector = monitor.toArray().at(0).toArray().at(0).toString();
        for (const QJsonValue& mode : monitor.toArray().at(1).toArray()) {
            const QJsonArray m = mode.toArray();
            if (m.at(6).toObject().value(u"is-current").toObject().value(u"data").toBool())
                currentModes[connector] = {m.at(0).toString(), QSize(m.at(1).toInt(), m.at(2).toInt())};
        }
    }
    std::vector<LaidOut> layout;
    for (const QJsonValue& value : data.at(2).toArray()) {
        const QJsonArray logical = value.toArray();
        const QString connector = logical.at(5).toArray().at(0).toArray().at(0).toString();
        const auto mode = currentModes.find(connector);
        if (mode == currentModes.end())
            return std::nullopt;
        layout.push_back({connector, mode->second.first,
                          QRect(QPoint(logical.at(0).toInt(), logical.at(1).toInt()), mode->second.second),
                          logical.at(2).toDouble(), unsigned(logical.at(3).toInt()), logical.at(4).toBool()});
    }
    return std::pair(unsigned(data.at(0).toInt()), layout);
}

// Lays the monitors out as \a layout says, as GNOME Settings applies a change before it is kept
// (the temporary method); true when the compositor took it.
bool applyLayout(unsigned serial, const std::vector<LaidOut>& layout)
{
    QStringList arguments = {QStringLiteral("--address=") + qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                             QStringLiteral("call"),
                             QStringLiteral("org.gnome.Mutter.DisplayConfig"),
                             QStringLiteral("/org/gnome/Mutter/DisplayConfig"),
                             QStringLiteral("org.gnome.Mutter.DisplayConfig"),
                             QStringLiteral("ApplyMonitorsConfig"),
                             QStringLiteral("uua(iiduba(ssa{sv}))a{sv}"),
                             QString::number(serial),
                             QStringLiteral("1"),
                             QString::number(layout.size())};
    for (const LaidOut& l : layout)
        arguments << QString::number(l.area.x()) << QString::number(l.area.y()) << QString::number(l.scale)
                  << QString::number(l.transform) << QString::fromLatin1(l.primary ? "true" : "false")
                  << QStringLiteral("1") << l.connector << l.mode << QStringLiteral("0");
    arguments << QStringLiteral("0");
    QProcess busctl;
    busctl.start(QStringLiteral("busctl"), arguments);
    return busctl.waitForFinished(5000) && busctl.exitStatus() == QProcess::NormalExit &&
           busctl.exitCode() == 0;
}

// Where the program's one display lies from the built-in monitor's corner; nothing while there is
// not exactly one.
std::optional<QPoint> displayOffset()
{
    const std::vector<CompositorMonitor> ours = screenCastMonitors();
    const auto layout = compositorLayout();
    if (ours.size() != 1 || !layout)
        return std::nullopt;
    const QString connector = QStringLiteral("Meta-%1").arg(ours[0].connector);
    const auto display = std::find_if(layout->second.begin(), layout->second.end(),
                                      [&](const LaidOut& l) { return l.connector == connector; });
    const auto builtIn = std::find_if(layout->second.begin(), layout->second.end(),
                                      [&](const LaidOut& l) { return l.connector != connector; });
    if (display == layout->second.end() || builtIn == layout->second.end())
        return std::nullopt;
    return display->area.topLeft() - builtIn->area.topLeft();
}

// The user puts the display elsewhere in the desktop's settings, quits, and starts again: the display
// comes back where it was put, not where the compositor puts a new monitor (right of the others).
class GnomeAppPlaces : public ::testing::TestWithParam<QPoint> {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_GNOME_SESSION();
        ASSERT_TRUE(m_workDir.isValid());
        qputenv("PIPEWIRE_RUNTIME_DIR", qgetenv("XDG_RUNTIME_DIR"));
        ASSERT_TRUE(screenCastMonitors().empty()) << "an earlier test left a monitor behind";
    }

    void TearDown() override
    {
        if (m_app && m_app->isRunning()) {
            m_app->quit(15s, HasFailure());
            // Told to end at any moment of its start, as at a logout, the program ends.
            EXPECT_TRUE(m_app->exitedCleanly()) << m_app->exitDescription().toStdString() << "\n"
                                                << m_app->log().toStdString();
        }
    }

    void start()
    {
        m_app = std::make_unique<LumbraApp>(m_workDir.path());
        for (const char* name : {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "PIPEWIRE_RUNTIME_DIR"})
            m_app->setVariable(QString::fromLatin1(name), qEnvironmentVariable(name));
        ASSERT_EQ(m_app->start(), QString());
    }

    QTemporaryDir m_workDir;
    std::unique_ptr<LumbraApp> m_app;
};

TEST_P(GnomeAppPlaces, ADisplayComesBackWhereTheUserPutIt)
{
    const QPoint wanted = GetParam();
    ASSERT_TRUE(
        SavedDisplaysFile::write(LumbraApp::settingsPath(m_workDir.path()),
                                 SavedDisplaysFile::document({{QStringLiteral("Placed"), 800, 600}})));
    ASSERT_NO_FATAL_FAILURE(start());
    // Moved once the program lists it made, as a user sees it: the compositor shows the monitor while
    // the program is still making it.
    ASSERT_TRUE(pollUntil([] { return liveOnListedMonitors(listed(), 1); }, 20s))
        << m_app->log().toStdString();
    std::optional<QPoint> first;
    ASSERT_TRUE(pollUntil([&] { return (first = displayOffset()).has_value(); }, 5s))
        << m_app->log().toStdString();
    ASSERT_NE(*first, wanted) << "the compositor put it there by itself";

    const auto layout = compositorLayout();
    ASSERT_TRUE(layout);
    std::vector<LaidOut> moved = layout->second;
    const auto builtIn =
        std::find_if(moved.begin(), moved.end(), [](const LaidOut& l) { return l.connector == u"Meta-0"; });
    ASSERT_NE(builtIn, moved.end());
    const QPoint corner = builtIn->area.topLeft();
    for (LaidOut& l : moved) {
        if (l.connector != u"Meta-0")
            l.area.moveTopLeft(corner + wanted);
    }
    // The compositor's layout starts at 0,0.
    const int left = std::min_element(moved.begin(), moved.end(), [](const LaidOut& a, const LaidOut& b) {
                         return a.area.x() < b.area.x();
                     })->area.x();
    const int top = std::min_element(moved.begin(), moved.end(), [](const LaidOut& a, const LaidOut& b) {
                        return a.area.y() < b.area.y();
                    })->area.y();
    for (LaidOut& l : moved)
        l.area.translate(-left, -top);
    ASSERT_TRUE(applyLayout(layout->first, moved));
    ASSERT_TRUE(pollUntil([&] { return displayOffset() == wanted; }, 5s));

    m_app->quit(15s, false);
    ASSERT_TRUE(m_app->exitedCleanly())
        << m_app->exitDescription().toStdString() << m_app->log().toStdString();
    ASSERT_TRUE(pollUntil([] { return screenCastMonitors().empty(); }, 5s));

    ASSERT_NO_FATAL_FAILURE(start());
    std::optional<QPoint> again;
    EXPECT_TRUE(pollUntil([&] { return (again = displayOffset()) == wanted; }, 20s))
        << (again ? again->x() : -1) << "," << (again ? again->y() : -1) << "\n"
        << m_app->log().toStdString();
}

// Below the built-in monitor, and left of it (the whole layout shifts right then).
INSTANTIATE_TEST_SUITE_P(Places, GnomeAppPlaces, ::testing::Values(QPoint(0, 720), QPoint(-800, 0)),
                         [](const ::testing::TestParamInfo<QPoint>& info) {
                             return info.param.y() > 0 ? std::string("Below") : std::string("Left");
                         });

} // namespace
} // namespace lumbra::test
