/*
 * Exercises the sway display service against a running sway session. The fixture keeps two routes
 * to sway: the service under test makes and changes displays, while a socket of its own reads
 * sway's output list and sends commands as another client would. Results are then compared across
 * sway's list, the shared registry and the record file. The files live in a temporary folder made
 * for each test, so records and remembered places do not carry over from one test to the next.
 */
#include "platform/sway/SwayVirtualDisplayService.h"
#include "platform/sway/SwayCommand.h"
#include "platform/sway/SwayDisplayQueryService.h"
#include "platform/sway/SwayDisplayRegistry.h"
#include "platform/sway/SwayOutputList.h"
#include "platform/sway/SwayOutputRecords.h"
#include "platform/sway/SwaySocket.h"

#include "EventLoop.h"
#include "SwaySession.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

using namespace std::chrono_literals;

// The serial also goes into the name, so two serials give two displays that differ in both, while
// vendor and product stay the same. Calling it twice with equal arguments describes the same
// display again, which the test of remembered places relies on.
DisplayDescriptor descriptor(std::uint32_t width, std::uint32_t height, std::uint32_t serial = 1)
{
    DisplayDescriptor d;
    d.name = QStringLiteral("Sway test %1").arg(serial);
    d.maxPixelsWide = width;
    d.maxPixelsHigh = height;
    d.vendorID = 0x3a5c;
    d.productID = 0x1234;
    d.serialNum = serial;
    return d;
}

class SwayVirtualDisplayServiceTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests use m_sway and
    // m_service without checking them.
    void SetUp() override
    {
        LUMBRA_REQUIRE_SWAY_SESSION();
        Result<std::unique_ptr<SwaySocket>> socket = SwaySocket::connect(qEnvironmentVariable("SWAYSOCK"));
        ASSERT_TRUE(socket) << socket.reason().toStdString();
        m_sway = std::move(socket.value());
        m_service = connect();
        ASSERT_NE(m_service, nullptr);
    }

    // Each call makes another service on the same registry, record file and places file. SetUp
    // uses it for the service under test, and the SIGKILL test calls it again to play the next
    // start of the program.
    std::unique_ptr<SwayVirtualDisplayService> connect()
    {
        return SwayVirtualDisplayService::connect(
            qEnvironmentVariable("SWAYSOCK"), m_registry,
            {recordsPath(), m_folder.filePath(QStringLiteral("places.json"))});
    }

    QString recordsPath() const { return m_folder.filePath(QStringLiteral("sway-outputs.json")); }

    /// The output named \a name as sway lists it now; null when it does not.
    std::optional<SwayOutput> listed(const QString& name)
    {
        // The list is read anew on each call, so two calls in a row can differ if sway changed in
        // between. A failed read fails the test but still returns nothing, which alone would look
        // like an output that is gone.
        const Result<std::vector<SwayOutput>> outputs = SwayOutputList::read(*m_sway);
        EXPECT_TRUE(outputs);
        const SwayOutput* output = outputs ? SwayOutputList::find(outputs.value(), name) : nullptr;
        return output ? std::optional<SwayOutput>(*output) : std::nullopt;
    }

    std::unique_ptr<VirtualDisplayHandle> create(const DisplayDescriptor& d)
    {
        // A refusal is recorded as a failure and comes back as null, so callers assert on the
        // handle before using it.
        VirtualDisplayService::Created created = m_service->createDisplay(d);
        EXPECT_TRUE(created);
        return created ? std::move(created.value()) : nullptr;
    }

    // Members are destroyed in reverse order, so the service goes before the registry pointer, the
    // socket and the folder that holds its files. Keep the folder first.
    QTemporaryDir m_folder;
    std::unique_ptr<SwaySocket> m_sway;
    std::shared_ptr<SwayDisplayRegistry> m_registry = std::make_shared<SwayDisplayRegistry>();
    std::unique_ptr<SwayVirtualDisplayService> m_service;
};

TEST_F(SwayVirtualDisplayServiceTest, AnOutputOfTheSizeIsMadeEditedInPlaceAndUnpluggedOnRelease)
{
    std::unique_ptr<VirtualDisplayHandle> display = create(descriptor(1366, 768));
    ASSERT_NE(display, nullptr);
    const QString name = display->serverName();
    ASSERT_TRUE(name.startsWith(QLatin1String("HEADLESS-"))) << name.toStdString();
    EXPECT_EQ(display->kind(), DisplayKind::Output);
    // Asserted because the next line dereferences a new reading of the same output.
    ASSERT_TRUE(listed(name));
    EXPECT_EQ(listed(name)->modeSize, QSize(1366, 768));
    EXPECT_EQ(m_registry->outputNameOf(display->displayID()), name);
    EXPECT_EQ(SwayOutputRecords(recordsPath()).read().size(), 1u);

    // The mode is width, height and refresh rate: 1024 x 600 at 50 Hz. The same output must carry
    // it, so the name is checked first, then sway's list, then the registry.
    ASSERT_TRUE(display->applySettings({0, {{1024, 600, 50}}}));
    EXPECT_EQ(display->serverName(), name) << "an edit keeps the output";
    EXPECT_EQ(listed(name)->modeSize, QSize(1024, 600));
    EXPECT_NEAR(listed(name)->refreshRate, 50, 0.01);
    EXPECT_EQ(m_registry->pixelSize(display->displayID()), QSize(1024, 600));
    // A width of 0 must be refused, and the check after it shows that the earlier 1024 x 600 mode
    // is still in place.
    EXPECT_FALSE(display->applySettings({0, {{0, 600, 60}}}));
    EXPECT_EQ(listed(name)->modeSize, QSize(1024, 600));

    // Releasing the handle is what unplugs the output. Sway's list, the registry and the record
    // file must all have let go of it by the time this returns, as nothing here waits.
    display.reset();
    EXPECT_FALSE(listed(name));
    EXPECT_TRUE(m_registry->liveDisplays().empty());
    EXPECT_TRUE(SwayOutputRecords(recordsPath()).read().empty());
}

TEST_F(SwayVirtualDisplayServiceTest, TwoDisplaysAreTwoOutputsTheSecondRightOfTheFirst)
{
    std::unique_ptr<VirtualDisplayHandle> first = create(descriptor(800, 600, 1));
    std::unique_ptr<VirtualDisplayHandle> second = create(descriptor(640, 480, 2));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->displayID(), second->displayID());
    EXPECT_NE(first->serverName(), second->serverName());
    const std::optional<QRect> a = first->geometry();
    const std::optional<QRect> b = second->geometry();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), QSize(800, 600));
    EXPECT_EQ(b->size(), QSize(640, 480));
    // With the first output 800 wide, the second starts 800 to the right of the first one's left
    // edge, with their tops level.
    EXPECT_EQ(b->x(), a->x() + a->width());
    EXPECT_EQ(b->y(), a->y());
}

TEST_F(SwayVirtualDisplayServiceTest, ADisplayWhoseOutputAnotherClientUnplugsIsLost)
{
    std::unique_ptr<VirtualDisplayHandle> display = create(descriptor(800, 600));
    ASSERT_NE(display, nullptr);
    bool lost = false;
    display->setOnLost([&lost] { lost = true; });
    const QString name = display->serverName();
    // The command goes through the fixture's own socket, so the service has to learn of the
    // removal from sway. That news arrives later, hence the polling for up to 5 seconds.
    ASSERT_TRUE(SwayCommand::run(*m_sway, QStringLiteral("output %1 unplug").arg(name)));
    EXPECT_TRUE(test::pollUntil([&] { return lost; }, 5s));
    EXPECT_EQ(display->lossReason(), DisplayLoss::Removed);
    EXPECT_TRUE(m_registry->liveDisplays().empty());
    EXPECT_TRUE(SwayOutputRecords(recordsPath()).read().empty());
    // The callback refers to the local flag, which was declared after the handle and would be
    // destroyed before it at the end of the scope. Releasing the handle here ends it while the
    // flag still exists.
    display.reset();
}

TEST_F(SwayVirtualDisplayServiceTest, WhereTheUserMovedADisplayItIsMadeAgainAndWhereSwayPutItIsNotKept)
{
    std::unique_ptr<VirtualDisplayHandle> moved = create(descriptor(640, 480, 7));
    ASSERT_NE(moved, nullptr);
    const QString name = moved->serverName();
    ASSERT_TRUE(SwayCommand::run(*m_sway, QStringLiteral("output %1 position 0 2000").arg(name)));
    // Runs the event loop for 300 ms so that word of the move can arrive before the handle is
    // released.
    test::runFor(300ms);
    moved.reset();
    std::unique_ptr<VirtualDisplayHandle> again = create(descriptor(640, 480, 7));
    ASSERT_NE(again, nullptr);
    // The new output has another name, so the place cannot have been found by output name; what
    // both displays share is the descriptor.
    EXPECT_NE(again->serverName(), name);
    EXPECT_EQ(again->geometry()->topLeft(), QPoint(0, 2000));

    // Another display, never moved, goes where sway puts it: right of the others.
    std::unique_ptr<VirtualDisplayHandle> other = create(descriptor(640, 480, 8));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->geometry()->topLeft(), QPoint(0, 2000));
    // The display with serial 7 is still live at y = 2000, so a y of 0 shows that its place was
    // not handed to serial 8.
    EXPECT_EQ(other->geometry()->y(), 0);
}

TEST_F(SwayVirtualDisplayServiceTest, WhatARunKilledWithSigkillLeftIsUnpluggedByTheNextStart)
{
    QProcess helper;
    helper.start(QStringLiteral(LUMBRA_SWAY_CRASH_HELPER), {recordsPath()});
    ASSERT_TRUE(helper.waitForStarted());
    // Also stops when the helper has exited, so an early failure is reported at once instead of
    // after 10 seconds.
    ASSERT_TRUE(
        test::pollUntil([&] { return helper.canReadLine() || helper.state() != QProcess::Running; }, 10s));
    // The helper prints "ready" and the output's name on one line. If it failed, the line is empty
    // and splits into a single word, so the size check fails and shows its error output.
    const QList<QByteArray> words = helper.readLine().trimmed().split(' ');
    ASSERT_EQ(words.size(), 2) << helper.readAllStandardError().toStdString();
    ASSERT_EQ(words[0], "ready");
    const QString left = QString::fromLatin1(words[1]);
    // Ours, still held, which the sweep must leave alone.
    std::unique_ptr<VirtualDisplayHandle> ours = create(descriptor(800, 600));
    ASSERT_NE(ours, nullptr);

    // SIGKILL gives the helper no chance to release its display, so both the output and its record
    // stay behind.
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished());
    ASSERT_TRUE(listed(left)) << "sway keeps a dead client's output";

    const std::unique_ptr<SwayVirtualDisplayService> next = connect();
    ASSERT_NE(next, nullptr);
    // Checked straight after connecting, without running the event loop, so the sweep has to be
    // finished when connect returns.
    EXPECT_FALSE(listed(left));
    EXPECT_TRUE(listed(ours->serverName()));
    ASSERT_EQ(SwayOutputRecords(recordsPath()).read().size(), 1u);
    EXPECT_EQ(SwayOutputRecords(recordsPath()).read()[0].output, ours->serverName());
}

// The online list knows ours by the numbers the service gave them, and sway's own output by a number of
// its own; XWayland's screens carry the outputs' names.
TEST_F(SwayVirtualDisplayServiceTest, TheOnlineDisplaysCarryOurNumbersAndTheScreensNamesLeadToThem)
{
    std::unique_ptr<VirtualDisplayHandle> display = create(descriptor(800, 600));
    ASSERT_NE(display, nullptr);
    // The query service takes ownership of its socket, so it gets a new one and m_sway stays
    // usable by the fixture.
    Result<std::unique_ptr<SwaySocket>> socket = SwaySocket::connect(qEnvironmentVariable("SWAYSOCK"));
    ASSERT_TRUE(socket);
    SwayDisplayQueryService queries(std::move(socket.value()), m_registry);
    const std::optional<std::vector<OnlineDisplay>> online = queries.onlineDisplays();
    ASSERT_TRUE(online.has_value());
    const auto ours = std::find_if(online->begin(), online->end(), [&](const OnlineDisplay& d) {
        return d.screenName == display->serverName();
    });
    ASSERT_NE(ours, online->end());
    EXPECT_EQ(ours->number, display->displayID());
    EXPECT_EQ(ours->pixelSize, QSize(800, 600));
    EXPECT_EQ(queries.screenNumber(display->serverName()), display->displayID());
    const std::optional<std::uint32_t> session = queries.screenNumber(QStringLiteral("HEADLESS-1"));
    ASSERT_TRUE(session.has_value());
    // Numbers up to lastOwnNumber are for displays the service makes. The session's own HEADLESS-1
    // must lie above them, so the two kinds cannot collide.
    EXPECT_GT(*session, SwayDisplayRegistry::lastOwnNumber);
    EXPECT_EQ(queries.screenNumber(QStringLiteral("HEADLESS-999999")), std::nullopt);
}

} // namespace
} // namespace lumbra
