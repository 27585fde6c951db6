/*
 * Runs SwayOutputBackend::create against a fake sway and checks that a failed creation gives the
 * right refusal and leaves nothing behind. The fixture's hook changes the fake's output list as
 * commands arrive, so the backend sees new outputs appear and go. Records on disk and the registry
 * are shared with the backend, which lets a test look at them after the backend itself is gone.
 */
#include "platform/sway/SwayOutputBackend.h"
#include "platform/MonitorPlaces.h"
#include "platform/sway/SwayDisplayRegistry.h"
#include "platform/sway/SwayOutputRecords.h"

#include "FakeSwayIpc.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

// Rect and mode get the same size, as %2 and %3 each fill two places. The refresh rate is in
// millihertz: 60000 is 60 Hz.
QByteArray outputsReply(const std::vector<std::pair<const char*, QSize>>& outputs)
{
    QByteArray json = "[";
    for (const auto& [name, size] : outputs) {
        if (json.size() > 1)
            json += ',';
        json += QStringLiteral(
                    R"({"name": "%1", "active": true, "rect": {"x": 0, "y": 0, "width": %2, "height": %3},
            "current_mode": {"width": %2, "height": %3, "refresh": 60000}})")
                    .arg(QString::fromLatin1(name))
                    .arg(size.width())
                    .arg(size.height())
                    .toUtf8();
    }
    return json + "]";
}

// Sway as the backend meets it when a mode does not take: create_output makes HEADLESS-2 at sway's
// own size, and the mode command is refused, or said yes to and not applied.
class SwayOutputBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ipc->replies[SwayMessage::GetOutputs] = outputsReply({{"HEADLESS-1", QSize(1280, 720)}});
        // The mode command has no branch here, so HEADLESS-2 stays listed at 1920x1080 even when
        // sway accepts the command. Unplugging brings back the first list, which lets one test
        // create twice from the same start.
        m_ipc->onCommand = [ipc = m_ipc](const QString& command) {
            if (command == u"create_output")
                ipc->replies[SwayMessage::GetOutputs] =
                    outputsReply({{"HEADLESS-1", QSize(1280, 720)}, {"HEADLESS-2", QSize(1920, 1080)}});
            else if (command == u"output HEADLESS-2 unplug")
                ipc->replies[SwayMessage::GetOutputs] = outputsReply({{"HEADLESS-1", QSize(1280, 720)}});
        };
    }

    // Each call gives a new backend over the same fake, registry and records path. The tests use
    // it as a temporary, so it is destroyed at the end of the statement that calls create.
    std::unique_ptr<SwayOutputBackend> backend()
    {
        return std::make_unique<SwayOutputBackend>(std::make_unique<ForwardingIpc>(m_ipc),
                                                   ProcessIdentity::current(), m_registry,
                                                   std::make_unique<SwayOutputRecords>(m_records), nullptr);
    }

    // The backend owns its IPC; the test keeps looking at the same fake.
    struct ForwardingIpc final : SwayIpc {
        explicit ForwardingIpc(FakeSwayIpc* to) : to(to) {}
        Result<QJsonDocument> ask(SwayMessage message, const QByteArray& payload) override
        {
            return to->ask(message, payload);
        }
        // Not owned: the fixture's m_owned has to outlive every backend.
        FakeSwayIpc* to;
    };

    // The size has to differ from the 1920x1080 of the fake's new output, or an ignored mode
    // command would go unnoticed.
    DisplayDescriptor descriptor() const
    {
        DisplayDescriptor d;
        d.maxPixelsWide = 1366;
        d.maxPixelsHigh = 768;
        return d;
    }

    QTemporaryDir m_folder;
    // Built from m_folder, as m_ipc is from m_owned, so the order of these members has to stay.
    const QString m_records = m_folder.filePath(QStringLiteral("sway-outputs.json"));
    std::unique_ptr<FakeSwayIpc> m_owned = std::make_unique<FakeSwayIpc>();
    FakeSwayIpc* m_ipc = m_owned.get();
    std::shared_ptr<SwayDisplayRegistry> m_registry = std::make_shared<SwayDisplayRegistry>();
};

TEST_F(SwayOutputBackendTest, AModeSwayDoesNotTakeLeavesNoOutputAndNoRecordBehind)
{
    const char* const mode = "output HEADLESS-2 mode --custom 1366x768@60.000Hz";
    for (const bool saysNo : {true, false}) {
        m_ipc->commands.clear();
        m_ipc->refusedCommands.clear();
        if (saysNo)
            m_ipc->refusedCommands[QString::fromLatin1(mode)] = QStringLiteral("Invalid mode");
        const Result<std::uint32_t, DisplayRefusal> made = backend()->create(descriptor());
        ASSERT_FALSE(made) << saysNo;
        EXPECT_EQ(made.reason(), DisplayRefusal::ModeRefused) << saysNo;
        // The exact list also proves the order: the output is unplugged after the mode failed, and
        // no second mode is tried.
        EXPECT_EQ(m_ipc->commands,
                  (std::vector<QString>{QStringLiteral("create_output"), QString::fromLatin1(mode),
                                        QStringLiteral("output HEADLESS-2 unplug")}))
            << saysNo;
        EXPECT_TRUE(SwayOutputRecords(m_records).read().empty()) << saysNo;
        EXPECT_TRUE(m_registry->liveDisplays().empty()) << saysNo;
    }
}

TEST_F(SwayOutputBackendTest, ARefusedCreateOrOneThatListsNothingNewIsTheCompositorsRefusal)
{
    {
        m_ipc->refusedCommands[QStringLiteral("create_output")] = QStringLiteral("no headless backend");
        EXPECT_EQ(backend()->create(descriptor()).reason(), DisplayRefusal::CompositorRefused);
    }
    {
        // The refusal set above would otherwise still apply, as both blocks share one fake.
        m_ipc->refusedCommands.clear();
        m_ipc->onCommand = nullptr; // says yes, lists nothing new
        m_ipc->commands.clear();
        EXPECT_EQ(backend()->create(descriptor()).reason(), DisplayRefusal::CompositorRefused);
        // With no new output listed there is no name to unplug, so create_output stays the only
        // command.
        EXPECT_EQ(m_ipc->commands, std::vector<QString>{QStringLiteral("create_output")});
    }
    DisplayDescriptor tooLarge = descriptor();
    // One pixel beyond the limit in width alone is enough, and it is refused before sway gets any
    // command.
    tooLarge.maxPixelsWide = SwayOutputBackend::largestSide + 1;
    m_ipc->commands.clear();
    EXPECT_EQ(backend()->create(tooLarge).reason(), DisplayRefusal::UnsupportedSize);
    EXPECT_TRUE(m_ipc->commands.empty());
}

} // namespace
} // namespace lumbra
