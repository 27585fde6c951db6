// What the GNOME displays do when PipeWire's side of them ends under them: a consumer node another
// client destroys, the daemon killed and started again.
#include "CompositorProbe.h"
#include "CreatedDisplay.h"
#include "EventLoop.h"
#include "GnomeSession.h"

#include "platform/gnome/GnomeCaptureService.h"
#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/gnome/GnomeVirtualDisplayService.h"
#include "platform/pipewire/PipeWireStream.h"

#include <algorithm>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

using namespace std::chrono_literals;
using test::CompositorProbe;

class Pictures final : public FrameListener, public StreamStopListener {
public:
    int count = 0;
    std::vector<QString> stops;

    void frameArrived(const CapturedFrame& frame, MediaKind) override
    {
        if (frame.surface && !frame.surface->image().isNull())
            ++count;
    }
    void streamStopped(const CaptureError& error) override { stops.push_back(error.message); }
};

// Starts the session script's \a command (stop-pipewire, start-pipewire, run) with \a arguments.
void startSessionScript(QProcess& script, const QString& command, const QStringList& arguments = {})
{
    script.start(
        QStringLiteral(LUMBRA_GNOME_SESSION_SCRIPT),
        QStringList{command, QStringLiteral("--dir"), qEnvironmentVariable("LUMBRA_GNOME_SESSION_DIR")} +
            arguments);
}

bool succeeded(QProcess& process)
{
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Runs the session script's \a command; true when it succeeded.
bool sessionCommand(const QString& command, const QStringList& arguments = {})
{
    QProcess script;
    startSessionScript(script, command, arguments);
    return succeeded(script);
}

// The PipeWire nodes of this process's display streams, as any client of the daemon lists them.
// The session's own pw-dump reads them: an older one writes a newer daemon's parameters as no JSON.
std::vector<int> ownConsumerNodes()
{
    QProcess dump;
    startSessionScript(dump, QStringLiteral("run"), {QStringLiteral("pw-dump")});
    if (!succeeded(dump))
        return {};
    const QJsonArray objects = QJsonDocument::fromJson(dump.readAllStandardOutput()).array();
    const auto props = [](const QJsonValue& object) {
        return object.toObject().value(u"info").toObject().value(u"props").toObject();
    };
    const auto typed = [](const QJsonValue& object, QStringView type) {
        return object.toObject().value(u"type").toString() == type;
    };
    // The process is known by its connection to the daemon, which owns the nodes it makes.
    std::vector<int> clients;
    for (const QJsonValue& object : objects) {
        if (typed(object, u"PipeWire:Interface:Client") &&
            props(object).value(u"application.process.id").toInteger() == QCoreApplication::applicationPid())
            clients.push_back(object.toObject().value(u"id").toInt());
    }
    std::vector<int> nodes;
    for (const QJsonValue& object : objects) {
        if (typed(object, u"PipeWire:Interface:Node") &&
            props(object).value(u"media.name").toString() == u"lumbra-display" &&
            std::count(clients.begin(), clients.end(), props(object).value(u"client.id").toInt()) > 0)
            nodes.push_back(object.toObject().value(u"id").toInt());
    }
    return nodes;
}

DisplayDescriptor descriptor(const char* name)
{
    DisplayDescriptor d;
    d.name = QString::fromLatin1(name);
    d.maxPixelsWide = 1280;
    d.maxPixelsHigh = 720;
    return d;
}

class GnomeDisplayHealingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_GNOME_SESSION();
        m_probe = CompositorProbe::open();
        ASSERT_TRUE(m_probe);
        const std::optional<MutterDisplayState> initial = m_probe->state();
        ASSERT_TRUE(initial);
        m_initial = *initial;
        m_displays = GnomeVirtualDisplayService::connect(m_registry);
        ASSERT_TRUE(m_displays);
    }

    void TearDown() override
    {
        // The session is shared by the tests that follow.
        if (m_pipeWireStopped) {
            EXPECT_TRUE(sessionCommand(QStringLiteral("start-pipewire")));
        }
    }

    // Captures display \a id until it has shown a picture; the stream, or null when none came.
    std::unique_ptr<CaptureStream> capturePictures(std::uint32_t id,
                                                   const std::shared_ptr<Pictures>& pictures)
    {
        std::unique_ptr<CaptureStream> stream = m_capture.makeStream({id, {}}, {}, pictures);
        stream->setOutputSize(QSize(320, 180));
        stream->addFrameListener(pictures, MediaKind::Video);
        std::optional<std::optional<CaptureError>> started;
        stream->start([&](CaptureResult result) {
            started = result ? std::nullopt : std::optional<CaptureError>(result.reason());
        });
        if (!test::pollUntil([&] { return started.has_value(); }) || *started)
            return nullptr;
        if (!test::pollUntil([&] { return pictures->count > 0; }, 5s))
            return nullptr;
        return stream;
    }

    int m_argc = 0;
    QCoreApplication m_app{m_argc, nullptr};
    std::unique_ptr<CompositorProbe> m_probe;
    MutterDisplayState m_initial;
    std::shared_ptr<GnomeDisplayRegistry> m_registry = std::make_shared<GnomeDisplayRegistry>();
    std::unique_ptr<GnomeVirtualDisplayService> m_displays;
    GnomeCaptureService m_capture{m_registry};
    bool m_pipeWireStopped = false;
};

// Any client of the user's PipeWire may destroy another's node; the compositor keeps the monitor,
// so a new consumer of its node takes the old one's place under the same number and name.
TEST_F(GnomeDisplayHealingTest, ADestroyedConsumerNodeIsReplacedAndPicturesComeAgain)
{
    std::unique_ptr<VirtualDisplayHandle> display = madeHandle(m_displays->createDisplay(descriptor("Kept")));
    ASSERT_TRUE(display);
    const std::uint32_t id = display->displayID();
    const QString connector = display->serverName();
    ASSERT_FALSE(connector.isEmpty());
    int losses = 0;
    display->setOnLost([&] { ++losses; });
    auto before = std::make_shared<Pictures>();
    std::unique_ptr<CaptureStream> first = capturePictures(id, before);
    ASSERT_TRUE(first);
    const std::weak_ptr<PipeWireStream> oldStream = m_registry->streamOf(id);

    const std::vector<int> nodes = ownConsumerNodes();
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_TRUE(sessionCommand(QStringLiteral("run"), {QStringLiteral("pw-cli"), QStringLiteral("destroy"),
                                                       QString::number(nodes[0])}));

    EXPECT_TRUE(test::pollUntil([&] { return !before->stops.empty(); }, 5s)) << "the capture heard nothing";
    ASSERT_TRUE(
        test::pollUntil([&] { return oldStream.expired() && !m_registry->streamOf(id).expired(); }, 10s))
        << "no new stream took the destroyed one's place";
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(display->serverName(), connector);
    // What the preview's restart does: a new capture of the same display.
    first->stop([] {});
    auto after = std::make_shared<Pictures>();
    EXPECT_TRUE(capturePictures(id, after)) << "no pictures from the new stream";
    EXPECT_EQ(ownConsumerNodes().size(), 1u);
}

// PipeWire killed: the compositor ends the monitors of its casts. The displays are lost at once and
// name no connector; once PipeWire is back, new displays are made and show pictures.
TEST_F(GnomeDisplayHealingTest, APipeWireRestartLosesTheDisplaysAndNewOnesShowPictures)
{
    std::vector<std::unique_ptr<VirtualDisplayHandle>> displays;
    int losses = 0;
    for (const char* name : {"Left", "Right"}) {
        displays.push_back(madeHandle(m_displays->createDisplay(descriptor(name))));
        ASSERT_TRUE(displays.back());
        displays.back()->setOnLost([&] { ++losses; });
    }

    ASSERT_TRUE(sessionCommand(QStringLiteral("stop-pipewire")));
    m_pipeWireStopped = true;
    EXPECT_TRUE(test::pollUntil([&] { return losses == 2; }, 5s)) << losses << " of 2 displays lost";
    for (const auto& display : displays)
        EXPECT_EQ(display->serverName(), QString());
    EXPECT_TRUE(m_registry->liveDisplays().empty());
    const std::optional<MutterDisplayState> ended = m_probe->waitFor([&](const MutterDisplayState& s) {
        return CompositorProbe::keys(s) == CompositorProbe::keys(m_initial);
    });
    ASSERT_TRUE(ended);
    EXPECT_EQ(CompositorProbe::keys(*ended), CompositorProbe::keys(m_initial));
    // Without PipeWire nothing can be made, and nothing is left behind by trying.
    const VirtualDisplayService::Created refused = m_displays->createDisplay(descriptor("Meanwhile"));
    EXPECT_FALSE(refused);
    EXPECT_EQ(refusalOf(refused), DisplayRefusal::NoStream);
    EXPECT_EQ(CompositorProbe::keys(*m_probe->state()), CompositorProbe::keys(m_initial));

    ASSERT_TRUE(sessionCommand(QStringLiteral("start-pipewire")));
    m_pipeWireStopped = false;
    std::unique_ptr<VirtualDisplayHandle> again;
    // The session manager takes a moment to link streams after its start.
    test::pollUntil(
        [&] { return (again = madeHandle(m_displays->createDisplay(descriptor("Again")))) != nullptr; }, 20s);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->serverName().isEmpty());
    auto pictures = std::make_shared<Pictures>();
    EXPECT_TRUE(capturePictures(again->displayID(), pictures));
}

} // namespace
} // namespace lumbra
