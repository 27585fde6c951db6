#include "LumbraApp.h"
#include "Poll.h"
#include "SavedDisplaysFile.h"
#include "XorgSession.h"
#include "XrandrProbe.h"

#include <chrono>
#include <memory>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace lumbra::test;

namespace {

// Generous: the sanitizer build starts several times slower.
constexpr auto kStartTimeout = 30s;
constexpr auto kQuitTimeout = 15s;

struct CommandRun {
    int exitCode = -1;
    QString output;
};

// A run of the command line in folders of its own, as from another shell, waited for.
CommandRun command(const QStringList& arguments)
{
    QTemporaryDir dir;
    LumbraApp app(dir.path());
    if (!app.start(arguments).isEmpty() || !app.waitForExit(kQuitTimeout))
        return {};
    return {app.exitCode(), app.log()};
}

// The one display `--list --json` reports; an empty object when it reports other than one.
QJsonObject listedDisplay()
{
    const CommandRun listed = command({QStringLiteral("--list"), QStringLiteral("--json")});
    const QJsonArray displays =
        QJsonDocument::fromJson(listed.output.toUtf8()).object().value(u"displays").toArray();
    return displays.size() == 1 ? displays.first().toObject() : QJsonObject();
}

// What the listing says and what the server has under the display's name agree.
testing::AssertionResult listMatchesServer(const QJsonObject& display)
{
    const QString name = display.value(u"serverName").toString();
    const std::optional<ListedMonitor> monitor = XrandrProbe::monitor(name);
    const QRect listed(display.value(u"x").toInt(), display.value(u"y").toInt(),
                       display.value(u"width").toInt(), display.value(u"height").toInt());
    if (!display.value(u"live").toBool() || !monitor || monitor->geometry != listed)
        return testing::AssertionFailure()
               << "listed " << QJsonDocument(display).toJson(QJsonDocument::Compact).toStdString()
               << ", the server has " << (monitor ? testing::PrintToString(*monitor) : "no such monitor");
    return testing::AssertionSuccess();
}

// The output the listed display's monitor lists; empty for a monitor without one.
QString outputOf(const QJsonObject& display)
{
    const std::optional<ListedMonitor> monitor =
        XrandrProbe::monitor(display.value(u"serverName").toString());
    return monitor ? monitor->outputs : QString();
}

// The lines of `xrandr --verbose` about one output: its state, properties and modes.
QString outputReport(const QString& output)
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), {QStringLiteral("--verbose")});
    if (!xrandr.waitForFinished(10000))
        return {};
    QStringList lines;
    bool inside = false;
    for (const QString& line : QString::fromLocal8Bit(xrandr.readAllStandardOutput()).split(u'\n')) {
        if (!line.startsWith(u' ') && !line.startsWith(u'\t'))
            inside = line.startsWith(output + u' ');
        if (inside)
            lines << line;
    }
    return lines.join(u'\n');
}

int connectedOutputs()
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), {});
    if (!xrandr.waitForFinished(10000))
        return -1;
    static const QRegularExpression connected(QStringLiteral(R"(^\S+ connected)"),
                                              QRegularExpression::MultilineOption);
    return int(QString::fromLocal8Bit(xrandr.readAllStandardOutput()).count(connected));
}

// The program on an Xorg whose dummy driver has spare outputs, which it leaves "connected" once they
// were on, while another program changes what the program's displays are on.
class SpareOutputApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_XORG_SESSION();
        ASSERT_TRUE(m_workDir.isValid());
    }

    void TearDown() override
    {
        quitProgram();
        // What "another program" did to an output stays after the test; later tests want it off.
        if (!m_changedOutput.isEmpty())
            XrandrProbe::run({QStringLiteral("--output"), m_changedOutput, QStringLiteral("--off"),
                              QStringLiteral("--fb"), QStringLiteral("1920x1080")});
    }

    // The program, with one saved display.
    void startProgram()
    {
        ASSERT_TRUE(
            SavedDisplaysFile::write(LumbraApp::settingsPath(m_workDir.path()),
                                     SavedDisplaysFile::document({{QStringLiteral("Desk"), 1280, 720}})));
        m_app = std::make_unique<LumbraApp>(m_workDir.path());
        ASSERT_EQ(m_app->start(), QString());
        ASSERT_TRUE(m_app->waitForMainWindow(kStartTimeout)) << m_app->exitDescription().toStdString();
    }

    void quitProgram()
    {
        if (!m_app)
            return;
        m_app->quit(kQuitTimeout, HasFailure());
        m_app.reset();
    }

    QTemporaryDir m_workDir;
    std::unique_ptr<LumbraApp> m_app;
    QString m_changedOutput;
};

TEST_F(SpareOutputApp, AModeAnotherProgramSetsIsUndoneOnceThenTheDisplayIsMadeAgainAndQuitTakesOursAlong)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    QJsonObject desk = listedDisplay();
    const QString output = outputOf(desk);
    ASSERT_TRUE(output.startsWith(u"DUMMY")) << output.toStdString();
    EXPECT_TRUE(listMatchesServer(desk));

    m_changedOutput = output;
    // A mode of the driver's, which it offers once a probe has found the output connected.
    const auto otherMode = [&] {
        return XrandrProbe::run({}) &&
               XrandrProbe::run({QStringLiteral("--output"), output, QStringLiteral("--mode"),
                                 QStringLiteral("1024x768")});
    };
    ASSERT_TRUE(otherMode());
    EXPECT_TRUE(
        pollUntil([&] { return outputReport(output).section(u'\n', 0, 0).contains(u" 1280x720+"); }, 5s))
        << "ours set again";
    desk = listedDisplay();
    EXPECT_EQ(outputOf(desk), output);
    EXPECT_TRUE(listMatchesServer(desk));

    ASSERT_TRUE(otherMode());
    EXPECT_TRUE(pollUntil(
        [&] {
            desk = listedDisplay();
            const std::optional<ListedMonitor> monitor =
                XrandrProbe::monitor(desk.value(u"serverName").toString());
            return desk.value(u"live").toBool() && monitor && monitor->outputs.isEmpty();
        },
        10s))
        << "made again without the output";
    EXPECT_TRUE(listMatchesServer(desk));
    const std::optional<ListedMonitor> left = XrandrProbe::monitor(output);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->geometry.size(), QSize(1024, 768)) << "the other program's mode stays";

    const CommandRun quit = command({QStringLiteral("--quit")});
    EXPECT_EQ(quit.exitCode, 0) << quit.output.toStdString();
    ASSERT_TRUE(m_app->waitForExit(kQuitTimeout));
    const QString report = outputReport(output);
    ASSERT_FALSE(report.isEmpty());
    EXPECT_FALSE(report.contains(u"LUMBRA-")) << report.toStdString();
    EXPECT_FALSE(report.contains(u"EDID")) << report.toStdString();
    EXPECT_FALSE(XrandrProbe::monitor(desk.value(u"serverName").toString()));
}

TEST_F(SpareOutputApp, StartAfterStartTheDisplayIsOnTheSameOutput)
{
    QString first;
    for (int run = 1; run <= 3; ++run) {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        const QJsonObject desk = listedDisplay();
        const QString output = outputOf(desk);
        EXPECT_TRUE(listMatchesServer(desk)) << "run " << run;
        if (run == 1) {
            first = output;
            ASSERT_TRUE(first.startsWith(u"DUMMY")) << first.toStdString();
        } else {
            EXPECT_EQ(output, first) << "run " << run;
        }
        quitProgram();
        // A desktop's probe, after which the driver calls the output connected.
        ASSERT_TRUE(XrandrProbe::run({}));
    }
    EXPECT_EQ(connectedOutputs(), 2) << "the physical monitor's and the display's";
}

} // namespace
