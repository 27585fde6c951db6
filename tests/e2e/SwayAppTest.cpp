// The real program in a private headless sway session, run as the session's user: its displays are
// sway's headless outputs.
#include "LumbraApp.h"
#include "Poll.h"
#include "SavedDisplaysFile.h"
#include "SwaySession.h"

#include "platform/sway/SwayCommand.h"
#include "platform/sway/SwayOutputList.h"
#include "platform/sway/SwaySocket.h"

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace lumbra::test {
namespace {

// The output the session starts with; every other headless output is one a program made.
const QString sessionOutput = QStringLiteral("HEADLESS-1");

class SwayAppEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_SWAY_SESSION();
        ASSERT_TRUE(m_workDir.isValid());
        Result<std::unique_ptr<SwaySocket>> socket = SwaySocket::connect(qEnvironmentVariable("SWAYSOCK"));
        ASSERT_TRUE(socket) << socket.reason().toStdString();
        m_sway = std::move(socket.value());
        ASSERT_TRUE(madeOutputs().empty()) << "an earlier test left an output behind";
        ASSERT_TRUE(
            SavedDisplaysFile::write(LumbraApp::settingsPath(m_workDir.path()),
                                     SavedDisplaysFile::document({{QStringLiteral("Left"), 1280, 720},
                                                                  {QStringLiteral("Right"), 800, 600}})));
    }

    // The outputs made besides the session's own, by name.
    std::map<QString, QSize> madeOutputs()
    {
        std::map<QString, QSize> made;
        const Result<std::vector<SwayOutput>> outputs = SwayOutputList::read(*m_sway);
        if (outputs) {
            for (const SwayOutput& output : outputs.value()) {
                if (output.name != sessionOutput)
                    made[output.name] = output.modeSize;
            }
        }
        return made;
    }

    std::vector<QSize> madeSizes()
    {
        std::vector<QSize> sizes;
        for (const auto& [name, size] : madeOutputs())
            sizes.push_back(size);
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        return sizes;
    }

    // The program as the session's own programs would start it: its user, its variables.
    std::unique_ptr<LumbraApp> program(const QString& workDir)
    {
        auto app = std::make_unique<LumbraApp>(workDir);
        app->runAs(qEnvironmentVariable("LUMBRA_SESSION_UID").toUInt());
        for (const char* name :
             {"XDG_SESSION_TYPE", "SWAYSOCK", "XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS"})
            app->setVariable(QString::fromLatin1(name), qEnvironmentVariable(name));
        // The program has a runtime folder of its own; the session's Wayland socket is named in full.
        app->setVariable(QStringLiteral("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' +
                                                                qEnvironmentVariable("WAYLAND_DISPLAY"));
        app->setVariable(QStringLiteral("HOME"), workDir);
        return app;
    }

    // The displays as `--list --json` from another shell of the session's user gives them.
    QJsonArray listed()
    {
        QTemporaryDir dir;
        std::unique_ptr<LumbraApp> list = program(dir.path());
        if (!list->start({QStringLiteral("--list"), QStringLiteral("--json")}).isEmpty() ||
            !list->waitForExit(15s) || list->exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(list->log().toUtf8()).object().value(u"displays").toArray();
    }

    // Every saved display listed live on an output sway lists, each on its own.
    bool liveOnMadeOutputs()
    {
        const QJsonArray displays = listed();
        const std::map<QString, QSize> made = madeOutputs();
        std::set<QString> named;
        for (const QJsonValue& value : displays) {
            const QJsonObject display = value.toObject();
            if (!display.value(u"live").toBool() || !made.count(display.value(u"serverName").toString()))
                return false;
            named.insert(display.value(u"serverName").toString());
        }
        return displays.size() == 2 && named.size() == 2;
    }

    QTemporaryDir m_workDir;
    std::unique_ptr<SwaySocket> m_sway;
};

const std::vector<QSize> savedSizes{QSize(800, 600), QSize(1280, 720)};

TEST_F(SwayAppEnd, SavedDisplaysBecomeSwayOutputsListedByBothAndAQuitUnplugsThem)
{
    std::unique_ptr<LumbraApp> app = program(m_workDir.path());
    ASSERT_EQ(app->start(), QString());
    ASSERT_TRUE(pollUntil([&] { return madeSizes() == savedSizes; }, 20s)) << app->log().toStdString();
    EXPECT_TRUE(pollUntil([&] { return liveOnMadeOutputs(); }, 10s)) << app->log().toStdString();

    app->sendSignal(SIGTERM);
    ASSERT_TRUE(app->waitForExit(10s));
    EXPECT_TRUE(app->exitedCleanly()) << app->exitDescription().toStdString();
    EXPECT_TRUE(madeOutputs().empty()) << app->log().toStdString();
}

// Sway keeps the outputs of a killed client; the next start unplugs them and makes the saved ones anew.
TEST_F(SwayAppEnd, AfterSigkillTheNextStartUnplugsWhatTheKilledRunLeft)
{
    std::unique_ptr<LumbraApp> killed = program(m_workDir.path());
    ASSERT_EQ(killed->start(), QString());
    ASSERT_TRUE(pollUntil([&] { return madeSizes() == savedSizes; }, 20s)) << killed->log().toStdString();
    // Once the record is out: the displays are listed live.
    ASSERT_TRUE(pollUntil([&] { return liveOnMadeOutputs(); }, 10s));
    const std::map<QString, QSize> left = madeOutputs();
    killed->sendSignal(SIGKILL);
    ASSERT_TRUE(killed->waitForExit(10s));
    ASSERT_EQ(madeOutputs(), left) << "sway unplugged them by itself";

    std::unique_ptr<LumbraApp> next = program(m_workDir.path());
    ASSERT_EQ(next->start(), QString());
    EXPECT_TRUE(pollUntil(
        [&] {
            const std::map<QString, QSize> now = madeOutputs();
            return madeSizes() == savedSizes && std::none_of(now.begin(), now.end(), [&](const auto& output) {
                       return left.count(output.first);
                   });
        },
        20s))
        << next->log().toStdString();
    next->quit(10s, HasFailure());
    EXPECT_TRUE(madeOutputs().empty());
}

// An output unplugged with sway's own command was meant to go: the display stays listed with why, and
// no output comes back unasked.
TEST_F(SwayAppEnd, ADisplayWhoseOutputIsUnpluggedElsewhereStaysListedWithWhyAndIsNotMadeAgain)
{
    std::unique_ptr<LumbraApp> app = program(m_workDir.path());
    ASSERT_EQ(app->start(), QString());
    ASSERT_TRUE(pollUntil([&] { return liveOnMadeOutputs(); }, 20s)) << app->log().toStdString();
    const QJsonArray before = listed();
    const QString unplugged = before[0].toObject().value(u"serverName").toString();
    ASSERT_TRUE(SwayCommand::run(*m_sway, QStringLiteral("output %1 unplug").arg(unplugged)));

    QJsonArray after;
    ASSERT_TRUE(pollUntil(
        [&] {
            after = listed();
            return after.size() == 2 && !after[0].toObject().value(u"live").toBool();
        },
        10s))
        << QJsonDocument(after).toJson().toStdString();
    EXPECT_EQ(after[0].toObject().value(u"problem").toString(),
              QStringLiteral("Another program removed its output. Retry makes it again."));
    EXPECT_TRUE(after[1].toObject().value(u"live").toBool());
    EXPECT_FALSE(pollUntil([&] { return madeOutputs().size() != 1; }, 2s)) << "made again unasked";
    app->quit(10s, HasFailure());
    EXPECT_TRUE(madeOutputs().empty());
}

// i3's GET_TREE: only the tests ask it, to find the program's windows.
constexpr auto getTree = static_cast<SwayMessage>(4);

// Where sway shows the window titled \a title, on which output; nothing when it shows none.
std::optional<std::pair<QString, QRect>> windowPlace(SwayIpc& sway, const QString& title)
{
    const Result<QJsonDocument> tree = sway.ask(getTree);
    if (!tree)
        return std::nullopt;
    const auto rect = [](const QJsonObject& r) {
        return QRect(r.value(u"x").toInt(), r.value(u"y").toInt(), r.value(u"width").toInt(),
                     r.value(u"height").toInt());
    };
    std::optional<std::pair<QString, QRect>> found;
    std::function<void(const QJsonObject&, const QJsonObject&)> walk = [&](const QJsonObject& node,
                                                                           const QJsonObject& output) {
        const QJsonObject here = node.value(u"type").toString() == u"output" ? node : output;
        if (node.value(u"name").toString() == title && node.value(u"visible").toBool()) {
            const QRect outputRect = rect(here.value(u"rect").toObject());
            found = {{here.value(u"name").toString(),
                      rect(node.value(u"rect").toObject()).translated(-outputRect.topLeft())}};
        }
        for (const char* children : {"nodes", "floating_nodes"})
            for (const QJsonValue& child : node.value(QLatin1String(children)).toArray())
                walk(child.toObject(), here);
    };
    walk(tree.value().object(), {});
    return found;
}

// The colour at \a point of what sway shows on \a output, as grim (sway's own screen copy client, in
// the session's root) takes it; nothing when it cannot be taken.
std::optional<QRgb> shownColour(const QString& output, QPoint point)
{
    QProcess grim;
    grim.start(QStringLiteral(LUMBRA_SWAY_SESSION_SCRIPT),
               {QStringLiteral("run"), QStringLiteral("--dir"),
                qEnvironmentVariable("LUMBRA_SWAY_SESSION_DIR"), QStringLiteral("grim"), QStringLiteral("-o"),
                output, QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
    if (!grim.waitForFinished(10000) || grim.exitCode() != 0)
        return std::nullopt;
    const QImage shot = QImage::fromData(grim.readAllStandardOutput(), "PPM");
    if (shot.isNull() || !shot.rect().contains(point))
        return std::nullopt;
    return shot.pixel(point);
}

// What the display shows reaches its preview: the display's output painted a colour with sway's own
// command, the middle of the preview window takes that colour.
TEST_F(SwayAppEnd, WhatADisplayShowsIsInItsPreview)
{
    std::unique_ptr<LumbraApp> app = program(m_workDir.path());
    ASSERT_EQ(app->start(), QString());
    ASSERT_TRUE(pollUntil([&] { return liveOnMadeOutputs(); }, 20s)) << app->log().toStdString();
    QString leftOutput;
    for (const QJsonValue& value : listed())
        if (value.toObject().value(u"name").toString() == u"Left")
            leftOutput = value.toObject().value(u"serverName").toString();
    ASSERT_FALSE(leftOutput.isEmpty());
    ASSERT_TRUE(
        SwayCommand::run(*m_sway, QStringLiteral("output %1 bg #cc3322 solid_color").arg(leftOutput)));

    std::optional<std::pair<QString, QRect>> preview;
    ASSERT_TRUE(pollUntil(
        [&] { return (preview = windowPlace(*m_sway, QStringLiteral("Left — 1280×720"))).has_value(); }, 10s))
        << "no preview window of Left";
    std::optional<QRgb> middle;
    EXPECT_TRUE(pollUntil(
        [&] {
            middle = shownColour(preview->first, preview->second.center());
            return middle && qRed(*middle) > 160 && qGreen(*middle) < 90 && qBlue(*middle) < 90;
        },
        10s))
        << "the middle of the preview shows " << std::hex << (middle ? *middle : 0u);
    app->quit(10s, HasFailure());
}

// Without XWayland the program's X11 windows have nowhere to go: it says what sway needs, makes no
// output and ends with status 1.
TEST_F(SwayAppEnd, WithoutXWaylandItSaysWhatSwayNeedsAndMakesNothing)
{
    std::unique_ptr<LumbraApp> app = program(m_workDir.path());
    app->removeVariable(QStringLiteral("DISPLAY"));
    app->removeVariable(QStringLiteral("QT_QPA_PLATFORM"));
    ASSERT_EQ(app->start(), QString());
    ASSERT_TRUE(app->waitForExit(10s)) << app->log().toStdString();
    EXPECT_EQ(app->exitCode(), 1) << app->exitDescription().toStdString();
    EXPECT_EQ(
        app->log().toStdString(),
        "Lumbra needs an X display, and this sway session runs no XWayland (DISPLAY is not set): sway runs "
        "it unless its configuration says “xwayland disable”.\n");
    EXPECT_TRUE(madeOutputs().empty());
}

} // namespace
} // namespace lumbra::test
