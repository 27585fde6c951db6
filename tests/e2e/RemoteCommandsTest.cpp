/*
 * Runs the program as a user's shell would and checks the status, the text and the effect on the X
 * server's monitor list. A long-running instance lives in the fixture, while command() runs
 * short-lived ones in folders of their own, so the two have the X display in common but not the
 * runtime folder. SelectionHolder plays a foreign X client that takes the selection marking the
 * running instance. Monitors outlive a test on the shared session, so the fixture checks for the
 * name Studio before a test and clears it afterwards.
 */
#include "LumbraApp.h"
#include "Poll.h"
#include "SavedDisplaysFile.h"
#include "X11Session.h"
#include "XrandrProbe.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace lumbra::test;

namespace {

// Generous: the sanitizer build starts several times slower.
constexpr auto kStartTimeout = 30s;
// Bounds both a program's quitting and a whole command-line run, so a command that gives up on a
// silent program has to do so within this time.
constexpr auto kQuitTimeout = 15s;

// One reading of the server's list at this moment; wrap it in pollUntil() where the change may
// come after the step that asked for it.
bool hasMonitor(const QString& name)
{
    return XrandrProbe::monitor(name).has_value();
}

// What one command-line run printed and how it ended.
struct CommandRun {
    // Stays -1 when the run could not start or did not end in time, so such a run is never taken
    // for the statuses 0, 1 or 2 that the tests expect.
    int exitCode = -1;
    QString output;
};

// The commands given to a running program from a shell, and what they print and return.
class RemoteCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        ASSERT_TRUE(m_workDir.isValid());
        // A monitor left over under this name would let checks for a successful add pass without
        // the program having done anything.
        ASSERT_FALSE(hasMonitor(QStringLiteral("Studio"))) << "the session has a monitor of the test's name";
    }

    void TearDown() override
    {
        // Tests that start no long-running program leave this null. After a --quit it is harmless:
        // no signal goes to an ended process and the wait returns at once. The log is printed only
        // for a failed test.
        if (m_app)
            m_app->quit(kQuitTimeout, HasFailure());
        // Done after the program has had its chance to clean up. What is still listed belongs to
        // no one and would fail the next test's SetUp.
        if (hasMonitor(QStringLiteral("Studio")))
            QProcess::execute(QStringLiteral("xrandr"),
                              {QStringLiteral("--delmonitor"), QStringLiteral("Studio")});
    }

    // The program, running with no saved displays.
    void startProgram(const QStringList& arguments = {})
    {
        // The settings have to be on disk before the program starts. A fatal assertion in here
        // leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test
        // as well.
        ASSERT_TRUE(SavedDisplaysFile::write(LumbraApp::settingsPath(m_workDir.path()),
                                             SavedDisplaysFile::document({})));
        m_app = std::make_unique<LumbraApp>(m_workDir.path());
        ASSERT_EQ(m_app->start(arguments), QString());
        ASSERT_TRUE(m_app->waitForMainWindow(kStartTimeout)) << m_app->exitDescription().toStdString();
    }

    // A run of the command line in folders of its own, as from another shell, waited for.
    static CommandRun command(const QStringList& arguments, const QStringList& removed = {})
    {
        // A fresh folder gives the run its own XDG_RUNTIME_DIR, settings and log: it can't find
        // the program through a shared runtime folder, and the output returned is this run's
        // alone.
        QTemporaryDir dir;
        LumbraApp app(dir.path());
        for (const QString& name : removed)
            app.removeVariable(name);
        // On a timeout the early return destroys the LumbraApp, which kills the process, so no
        // stuck command stays behind.
        if (!app.start(arguments).isEmpty() || !app.waitForExit(kQuitTimeout))
            return {};
        return {app.exitCode(), app.log()};
    }

    // Declared before m_app, so the folder is removed only after the program object is gone.
    QTemporaryDir m_workDir;
    std::unique_ptr<LumbraApp> m_app;
};

// An X client that is no instance of the program, holding the instance selection for as long as
// it lives, with \a endpoint published on its window.
class SelectionHolder {
public:
    // Returns once the helper has reported that it is ready, or after ten seconds. Failure is only
    // recorded, so a test has to check isReady() before it relies on the selection being held.
    explicit SelectionHolder(const QString& endpoint = {})
    {
        QStringList arguments{QStringLiteral("_LUMBRA_S0")};
        if (!endpoint.isEmpty())
            arguments.append(endpoint);
        m_process.start(QStringLiteral(LUMBRA_X11_SELECTION_HOLDER), arguments);
        m_ready = m_process.waitForReadyRead(10000) && m_process.readAllStandardOutput() == "ready\n";
    }
    ~SelectionHolder()
    {
        // Closing the helper's input comes first and leaves it five seconds to end; kill() is the
        // fallback, and the last wait collects the killed process.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    SelectionHolder(const SelectionHolder&) = delete;
    SelectionHolder& operator=(const SelectionHolder&) = delete;

    bool isReady() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Takes one display through its whole life and compares what the commands say with what the X
// server lists.
TEST_F(RemoteCommands, AddListRemoveAndQuitTheRunningProgram)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());

    const CommandRun added =
        command({QStringLiteral("--add"), QStringLiteral("Studio"), QStringLiteral("1280x720@60")});
    EXPECT_EQ(added.exitCode, 0) << added.output.toStdString();
    // Read without polling: --add may return only when the monitor is already listed.
    const std::optional<ListedMonitor> monitor = XrandrProbe::monitor(QStringLiteral("Studio"));
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->geometry.size(), QSize(1280, 720));

    const CommandRun listed = command({QStringLiteral("--list"), QStringLiteral("--json")});
    EXPECT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    const QJsonObject answer = QJsonDocument::fromJson(listed.output.toUtf8()).object();
    EXPECT_EQ(answer.value(u"v").toInt(), 1);
    EXPECT_TRUE(answer.value(u"ok").toBool()) << listed.output.toStdString();
    const QJsonArray displays = answer.value(u"displays").toArray();
    ASSERT_EQ(displays.size(), 1) << listed.output.toStdString();
    const QJsonObject studio = displays.first().toObject();
    EXPECT_EQ(studio.value(u"name").toString(), u"Studio");
    EXPECT_EQ(studio.value(u"width").toInt(), 1280);
    EXPECT_EQ(studio.value(u"height").toInt(), 720);
    EXPECT_EQ(studio.value(u"rate").toDouble(), 60);
    EXPECT_TRUE(studio.value(u"live").toBool());
    // Name and position are compared with the server's own entry, since the request fixed only the
    // size and the rate.
    EXPECT_EQ(studio.value(u"serverName").toString(), monitor->name);
    EXPECT_EQ(QPoint(studio.value(u"x").toInt(), studio.value(u"y").toInt()), monitor->geometry.topLeft());

    const CommandRun removed = command({QStringLiteral("--remove"), QStringLiteral("Studio")});
    EXPECT_EQ(removed.exitCode, 0) << removed.output.toStdString();
    EXPECT_TRUE(pollUntil([] { return !hasMonitor(QStringLiteral("Studio")); }, 3s));
    // The display is gone by now, so the same command has to fail: status 1, not a silent success.
    const CommandRun again = command({QStringLiteral("--remove"), QStringLiteral("Studio")});
    EXPECT_EQ(again.exitCode, 1) << again.output.toStdString();

    // Given without a rate this time, which --add accepts. It also shows that the name can be used
    // again after a removal.
    ASSERT_EQ(
        command({QStringLiteral("--add"), QStringLiteral("Studio"), QStringLiteral("1280x720")}).exitCode, 0);
    ASSERT_TRUE(hasMonitor(QStringLiteral("Studio")));
    const CommandRun quit = command({QStringLiteral("--quit")});
    EXPECT_EQ(quit.exitCode, 0) << quit.output.toStdString();
    // The command returns once the program has ended, and its displays with it; the test, its
    // parent, has only to collect it.
    EXPECT_FALSE(hasMonitor(QStringLiteral("Studio")));
    ASSERT_TRUE(m_app->waitForExit(1s));
    EXPECT_TRUE(m_app->exitedCleanly()) << m_app->exitDescription().toStdString();
}

// A script that was told "did not answer" and asks again gets one display, not two: the request
// the stopped program finds after its asker gave up is dropped, and asking for a display that is
// there already adds nothing.
TEST_F(RemoteCommands, AnAddThatWasGivenUpOnIsNotCarriedOutAndAskingAgainMakesOneDisplay)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QStringList add{QStringLiteral("--add"), QStringLiteral("Studio"), QStringLiteral("1280x720@60")};
    // A stopped process keeps its X connection and sockets open, so the command still finds the
    // program but gets no answer from it.
    m_app->sendSignal(SIGSTOP);
    const CommandRun givenUp = command(add);
    // Woken before anything is checked. A stopped process does not act on SIGTERM, so TearDown
    // would otherwise wait out its time limit.
    m_app->sendSignal(SIGCONT);
    EXPECT_EQ(givenUp.exitCode, 1) << givenUp.output.toStdString();
    EXPECT_TRUE(givenUp.output.contains(QStringLiteral("did not answer"))) << givenUp.output.toStdString();

    // Answered after the given-up request, which the program has taken up by then.
    const CommandRun listed = command({QStringLiteral("--list")});
    EXPECT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    EXPECT_EQ(listed.output, QStringLiteral("Lumbra has no displays.\n"));
    EXPECT_FALSE(hasMonitor(QStringLiteral("Studio")));

    const CommandRun added = command(add);
    EXPECT_EQ(added.exitCode, 0) << added.output.toStdString();
    EXPECT_TRUE(added.output.startsWith(QStringLiteral("Added Studio"))) << added.output.toStdString();
    const CommandRun again = command(add);
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_TRUE(again.output.startsWith(QStringLiteral("Nothing added"))) << again.output.toStdString();
    // The same request a third time, now for the machine-readable answer: "existed" tells a script
    // that the display was there before.
    const CommandRun json = command(add + QStringList{QStringLiteral("--json")});
    EXPECT_TRUE(QJsonDocument::fromJson(json.output.toUtf8()).object().value(u"existed").toBool())
        << json.output.toStdString();
    const std::optional<std::vector<ListedMonitor>> monitors = XrandrProbe::monitors();
    ASSERT_TRUE(monitors);
    // Counts the entries, because hasMonitor() would be just as content with two.
    EXPECT_EQ(std::count_if(monitors->begin(), monitors->end(),
                            [](const ListedMonitor& m) { return m.name == u"Studio"; }),
              1);
}

// A runtime folder whose path leaves no room in a socket address for the endpoint's name.
TEST_F(RemoteCommands, AProgramWhoseRuntimeFolderIsTooLongForASocketPathStillTakesCommands)
{
    // On Linux a socket address holds 108 bytes. The 100 letters and their slash take 101, which
    // leaves 7 for the work folder's path and the endpoint's name together.
    const QString runtime = m_workDir.path() + u'/' + QString(100, u'r');
    ASSERT_TRUE(QDir().mkpath(runtime));
    // start() restricts only the runtime folder it makes itself, so this one needs its owner-only
    // mode set here.
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(
        SavedDisplaysFile::write(LumbraApp::settingsPath(m_workDir.path()), SavedDisplaysFile::document({})));
    m_app = std::make_unique<LumbraApp>(m_workDir.path());
    // Applied after start()'s own values, so it replaces the default runtime folder.
    // startProgram() offers no place for this, hence the steps written out here.
    m_app->setVariable(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    ASSERT_EQ(m_app->start(), QString());
    ASSERT_TRUE(m_app->waitForMainWindow(kStartTimeout)) << m_app->exitDescription().toStdString();

    const CommandRun listed = command({QStringLiteral("--list")});
    EXPECT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    EXPECT_EQ(listed.output, QStringLiteral("Lumbra has no displays.\n"));
    // Shows that the long path was really met; without this line the test would also pass if the
    // folder had been short enough.
    EXPECT_TRUE(m_app->log().contains(QStringLiteral("too long for a socket"))) << m_app->log().toStdString();
    EXPECT_EQ(command({QStringLiteral("--quit")}).exitCode, 0);
    ASSERT_TRUE(m_app->waitForExit(kQuitTimeout));
    EXPECT_TRUE(m_app->exitedCleanly()) << m_app->exitDescription().toStdString();
}

// Any X client may take the selection that marks the running program; the program is reached all
// the same, to the end.
TEST_F(RemoteCommands, ASelectionTakenByAnotherClientLeavesTheProgramReachable)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    // Each pass ends with the thief's destruction, so the second theft hits a program that has
    // already been through one.
    for (int theft = 0; theft < 2; ++theft) {
        SCOPED_TRACE(theft);
        SelectionHolder thief;
        ASSERT_TRUE(thief.isReady());
        const CommandRun listed = command({QStringLiteral("--list")});
        EXPECT_EQ(listed.exitCode, 0) << listed.output.toStdString();
        EXPECT_EQ(listed.output, QStringLiteral("Lumbra has no displays.\n"));
    }
    // Proves that the program noticed the loss, so the answers above were not given with its
    // selection untouched.
    EXPECT_TRUE(m_app->log().contains(QStringLiteral("taken back"))) << m_app->log().toStdString();
    // This holder lives to the end of the test, so --quit is asked for and carried out while
    // another client has the selection.
    SelectionHolder thief;
    ASSERT_TRUE(thief.isReady());
    const CommandRun quit = command({QStringLiteral("--quit")});
    EXPECT_EQ(quit.exitCode, 0) << quit.output.toStdString();
    ASSERT_TRUE(m_app->waitForExit(kQuitTimeout));
    EXPECT_TRUE(m_app->exitedCleanly()) << m_app->exitDescription().toStdString();
}

TEST_F(RemoteCommands, WhenAnotherUsersProgramHoldsTheSelectionTheyAreToldSo)
{
    // Only root may give a file to another user, which the chown below needs.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a socket of another user";
    const QByteArray endpoint = QFile::encodeName(m_workDir.filePath(QStringLiteral("theirs.socket")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that at least one byte of the zeroed address stays as the path's
    // terminator: with 108 bytes, a path of 107 still fits.
    ASSERT_LT(static_cast<std::size_t>(endpoint.size()), sizeof address.sun_path);
    std::copy(endpoint.begin(), endpoint.end(), address.sun_path);
    const int theirs = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Closes the socket on the early return of a failed assertion too.
    const auto closeTheirs = qScopeGuard([theirs] { ::close(theirs); });
    ASSERT_EQ(::bind(theirs, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Nothing here accepts. Listening is enough for a client's connect to succeed, as the kernel
    // queues the connection.
    ASSERT_EQ(::listen(theirs, 8), 0);
    // Has to follow bind(), which creates the file. The uid given here is the one the expected
    // message names, although the listening process itself runs as root.
    ASSERT_EQ(::chown(endpoint.constData(), 65534, 65534), 0);
    SelectionHolder other(QFile::decodeName(endpoint));
    ASSERT_TRUE(other.isReady());

    // Both a command and a plain start are refused, in the same words.
    for (const QStringList& arguments : {QStringList{QStringLiteral("--list")}, QStringList{}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const CommandRun run = command(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output,
                  QStringLiteral("Lumbra is already running on this display for another user (uid "
                                 "65534), so it cannot be asked from here.\n"));
    }
}

// Here --add goes through startProgram() and not command(), because this process becomes the
// running program and does not end by itself.
TEST_F(RemoteCommands, AddWithNothingRunningStartsTheProgramWithTheDisplay)
{
    ASSERT_NO_FATAL_FAILURE(
        startProgram({QStringLiteral("--add"), QStringLiteral("Studio"), QStringLiteral("1280x720@30")}));
    // Polled, since the wait in startProgram() is for a window and says nothing about the monitor.
    EXPECT_TRUE(pollUntil([] { return hasMonitor(QStringLiteral("Studio")); }, kStartTimeout));
    EXPECT_TRUE(m_app->isRunning()) << m_app->exitDescription().toStdString();
    const CommandRun listed = command({QStringLiteral("--list")});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_TRUE(listed.output.contains(QStringLiteral("Studio: 1280 \u00d7 720 at 30 Hz, live")))
        << listed.output.toStdString();
}

// --add is left out of the list on purpose: with nothing running it starts the program, as the
// test above shows.
TEST_F(RemoteCommands, WithNothingRunningTheyFailWithOneLine)
{
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--list")}, QStringList{QStringLiteral("--quit")},
          QStringList{QStringLiteral("--remove"), QStringLiteral("Studio")}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const CommandRun run = command(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.startsWith(QStringLiteral("Lumbra is not running here")))
            << run.output.toStdString();
        // Together with the prefix check this holds the message to a single line without fixing
        // the rest of its wording.
        EXPECT_EQ(run.output.count(u'\n'), 1) << run.output.toStdString();
    }
}

TEST_F(RemoteCommands, WithoutADisplayServerTheProgramSaysSoAndFails)
{
    // Removals are applied last in start(), so they also take out the QT_QPA_PLATFORM=xcb that it
    // sets for every run.
    const QStringList noServer{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                               QStringLiteral("QT_QPA_PLATFORM")};
    for (const QStringList& arguments :
         {QStringList{},
          QStringList{QStringLiteral("--add"), QStringLiteral("Studio"), QStringLiteral("1280x720")}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const CommandRun run = command(arguments, noServer);
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_EQ(run.output, QStringLiteral("Lumbra needs an X display, and DISPLAY is not set.\n"));
    }
    // What only prints needs none.
    const CommandRun version = command({QStringLiteral("--version")}, noServer);
    // Run with the same variables removed, so --version has to be answered without a display being
    // asked for.
    EXPECT_EQ(version.exitCode, 0) << version.output.toStdString();
}

// A wrong command line is a usage error (status 2, with the hint where usage is told), told before
// anything looks for a display; that a command cannot be carried out stays status 1 (above).
TEST_F(RemoteCommands, AWrongCommandLineIsAUsageErrorWithAHint)
{
    const QString hint = QStringLiteral("Try “lumbra --help” for more information.\n");
    const struct {
        QStringList arguments;
        QString problem;
    } cases[] = {
        {{QStringLiteral("--bogus")}, QStringLiteral("Unknown option 'bogus'.")},
        {{QStringLiteral("--backend")}, QStringLiteral("Missing value after '--backend'.")},
        {{QStringLiteral("--backend"), QStringLiteral("wayland")},
         QStringLiteral("Unknown backend “wayland”: use x11, gnome or sway.")},
        {{QStringLiteral("--list"), QStringLiteral("--quit")},
         QStringLiteral("Use only one of --list, --add, --remove, --quit and --reset-previews at a time.")},
        {{QStringLiteral("--add"), QStringLiteral("Studio"), QStringLiteral("big")},
         QStringLiteral("“big” is no size: write WIDTHxHEIGHT or WIDTHxHEIGHT@RATE, as 1920x1080 or "
                        "1920x1080@59.94.")},
    };
    const QStringList noServer{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                               QStringLiteral("QT_QPA_PLATFORM")};
    for (const auto& c : cases) {
        // Five command lines, each with and without a server, make ten runs. Equal output in both
        // shows that the arguments are judged before DISPLAY matters.
        for (const bool withServer : {true, false}) {
            SCOPED_TRACE(c.arguments.join(u' ').toStdString() + (withServer ? "" : " without a server"));
            const CommandRun run = command(c.arguments, withServer ? QStringList() : noServer);
            EXPECT_EQ(run.exitCode, 2) << run.output.toStdString();
            // Compared as std::string, so that gtest prints a mismatch as readable text.
            EXPECT_EQ(run.output.toStdString(), (c.problem + u'\n' + hint).toStdString());
        }
    }
}

// A DISPLAY whose server is gone (a stale one in a shell, an ended session): said, status 1, where
// Qt would abort the program.
TEST_F(RemoteCommands, WithAnXDisplayThatDoesNotAnswerTheProgramSaysSoAndFails)
{
    // Set up by hand because command() can remove variables but not set them.
    QTemporaryDir dir;
    LumbraApp app(dir.path());
    app.setVariable(QStringLiteral("DISPLAY"), QStringLiteral(":4093"));
    // Success here means only that the process started; whether it finds a server shows in its
    // exit status.
    ASSERT_EQ(app.start(), QString());
    ASSERT_TRUE(app.waitForExit(kQuitTimeout));
    // An abort would give -1 here, so 1 shows that the program ended by its own decision.
    EXPECT_EQ(app.exitCode(), 1) << app.exitDescription().toStdString();
    EXPECT_EQ(app.log().toStdString(),
              "Lumbra needs an X display, and the one in DISPLAY (:4093) does not answer.\n");
}

} // namespace
