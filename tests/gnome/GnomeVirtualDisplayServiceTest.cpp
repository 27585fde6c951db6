/*
 * Drives the GNOME virtual display service against a running compositor and checks each step from
 * outside, through a CompositorProbe with its own view of the monitors. The fixture records the
 * monitors present before a test makes anything; later checks look at what was added to that
 * baseline, or that nothing was. Changes reach the compositor's state with a delay, so the tests
 * wait for a state before they judge it. Between them they cover making and releasing displays,
 * their places, edits, refusals, a service that goes before its handles, and a process that is
 * killed.
 */
#include "CompositorProbe.h"
#include "CreatedDisplay.h"
#include "EventLoop.h"
#include "GnomeSession.h"

#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/gnome/GnomeVirtualDisplayService.h"
#include "platform/gnome/MutterBus.h"
#include "platform/gnome/MutterDisplayConfig.h"
#include "platform/pipewire/PipeWireStream.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QProcess>
#include <QTemporaryDir>

namespace lumbra {
namespace {

using namespace std::chrono_literals;
using test::CompositorProbe;

DisplayDescriptor descriptor(const char* name, std::uint32_t width, std::uint32_t height)
{
    DisplayDescriptor d;
    d.name = QString::fromLatin1(name);
    d.maxPixelsWide = width;
    d.maxPixelsHigh = height;
    return d;
}

DisplaySettings settings(std::uint32_t width, std::uint32_t height, double rate)
{
    return {0, {{width, height, rate}}};
}

// An empty size when no mode is current, so a comparison with a real size fails instead of
// following a null pointer.
QSize currentSize(const MutterMonitor& monitor)
{
    const MutterMonitorMode* mode = monitor.currentMode();
    return mode ? QSize(mode->width, mode->height) : QSize();
}

// Each test starts with a fresh registry and service. Whatever it makes must be gone again before
// it ends, as the compositor's session outlives the fixture.
class GnomeVirtualDisplayServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_GNOME_SESSION();
        m_probe = CompositorProbe::open();
        ASSERT_TRUE(m_probe);
        const std::optional<MutterDisplayState> initial = m_probe->state();
        ASSERT_TRUE(initial);
        // Read before the service exists, so no display of the test can slip into the baseline.
        m_initial = *initial;
        m_registry = std::make_shared<GnomeDisplayRegistry>();
        m_service = GnomeVirtualDisplayService::connect(m_registry);
        ASSERT_TRUE(m_service);
    }

    // The monitors that were not there at the start, once \a count of them are listed.
    std::vector<MutterMonitor> addedMonitors(std::size_t count) const
    {
        // Waits for an exact count, so it serves after a release as well as after a creation.
        // Callers check the size before they index, as the list is empty when no state came.
        const std::optional<MutterDisplayState> state = m_probe->waitFor([&](const MutterDisplayState& s) {
            return CompositorProbe::added(m_initial, s).size() == count;
        });
        return state ? CompositorProbe::added(m_initial, *state) : std::vector<MutterMonitor>();
    }

    // An ASSERT in here leaves only this helper; the calling test is marked as failed but runs on.
    void expectCompositorAsAtStart() const
    {
        // Compares keys and not places, so a layout that ended up different does not count as a
        // leftover. The keys are compared once more below so that a failure prints both sets.
        const std::optional<MutterDisplayState> state = m_probe->waitFor([&](const MutterDisplayState& s) {
            return CompositorProbe::keys(s) == CompositorProbe::keys(m_initial);
        });
        ASSERT_TRUE(state);
        EXPECT_EQ(CompositorProbe::keys(*state), CompositorProbe::keys(m_initial))
            << "a monitor was left behind";
    }

    std::unique_ptr<CompositorProbe> m_probe;
    MutterDisplayState m_initial;
    std::shared_ptr<GnomeDisplayRegistry> m_registry;
    std::unique_ptr<GnomeVirtualDisplayService> m_service;
};

TEST_F(GnomeVirtualDisplayServiceTest, DisplaysBecomeCompositorMonitorsOfTheirSizesUntilReleased)
{
    auto wide = madeHandle(m_service->createDisplay(descriptor("Wide", 1920, 1080)));
    ASSERT_TRUE(wide);
    auto square = madeHandle(m_service->createDisplay(descriptor("Square", 1024, 1024)));
    ASSERT_TRUE(square);
    EXPECT_NE(wide->displayID(), 0u);
    EXPECT_NE(square->displayID(), 0u);
    EXPECT_NE(wide->displayID(), square->displayID());

    // The checks below count on the compositor listing the monitors in the order they were made;
    // the two different sizes would show a swap.
    const std::vector<MutterMonitor> added = addedMonitors(2);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(currentSize(added[0]), QSize(1920, 1080));
    EXPECT_EQ(currentSize(added[1]), QSize(1024, 1024));
    EXPECT_EQ(m_registry->numberOf(added[0].key), wide->displayID());
    EXPECT_EQ(m_registry->numberOf(added[1].key), square->displayID());
    // What the display's row shows: the connector and the place the compositor lists.
    const std::optional<MutterDisplayState> state = m_probe->state();
    ASSERT_TRUE(state);
    for (const auto& [display, monitor] :
         {std::pair(wide.get(), added[0]), std::pair(square.get(), added[1])}) {
        EXPECT_EQ(display->serverName(), monitor.key.connector);
        const MutterLogicalMonitor* logical = state->logicalMonitorOf(monitor.key);
        ASSERT_TRUE(logical);
        // The place comes from the logical monitor and the size from the current mode in pixels.
        EXPECT_EQ(display->geometry(), QRect(QPoint(logical->x, logical->y), currentSize(monitor)));
    }
    EXPECT_EQ(m_service->pixelSize(wide->displayID()), QSize(1920, 1080));
    EXPECT_EQ(m_service->pixelSize(square->displayID()), QSize(1024, 1024));
    // The service hands out a weak reference. The strong one taken here lasts to the end of the
    // test, so the square display's monitor has to go on release even while somebody still holds
    // its stream.
    const std::shared_ptr<PipeWireStream> stream = m_service->streamOf(square->displayID()).lock();
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->format().size, QSize(1024, 1024));

    // Kept because the handle that knows the number is gone after the reset, and the lookups below
    // need it.
    const std::uint32_t wideID = wide->displayID();
    wide.reset();
    const std::vector<MutterMonitor> left = addedMonitors(1);
    ASSERT_EQ(left.size(), 1u);
    // Releasing one display must leave the other's monitor as it was, under the same key, not made
    // anew.
    EXPECT_EQ(left[0].key, added[1].key);
    EXPECT_TRUE(m_service->streamOf(wideID).expired());
    // A number no longer in use gives an empty size, not the last one known.
    EXPECT_EQ(m_service->pixelSize(wideID), QSize());

    square.reset();
    expectCompositorAsAtStart();
}

// The compositor puts a new virtual monitor at the right of the others, and a monitor made again
// has a new serial, so its saved layout never matches: the place is ours to give back.
// What the capture reads a frame's damage against: asked often, read again only once the monitors
// changed, so a move must be seen.
TEST_F(GnomeVirtualDisplayServiceTest, TheDisplaysPlaceFollowsTheCompositorsLayout)
{
    auto display = madeHandle(m_service->createDisplay(descriptor("Followed", 640, 480)));
    ASSERT_TRUE(display);
    const std::vector<MutterMonitor> added = addedMonitors(1);
    ASSERT_EQ(added.size(), 1u);
    const std::optional<MutterDisplayState> before = m_probe->state();
    ASSERT_TRUE(before);
    const MutterLogicalMonitor* placed = before->logicalMonitorOf(added[0].key);
    ASSERT_TRUE(placed);
    // The move below ends at 0,0, so a display that started there would prove nothing.
    ASSERT_NE(QPoint(placed->x, placed->y), QPoint(0, 0));
    EXPECT_EQ(m_service->originOf(display->displayID()), QPoint(placed->x, placed->y));

    Result<std::shared_ptr<MutterBus>> bus = MutterBus::open();
    ASSERT_TRUE(bus) << bus.reason().toStdString();
    // The move goes over a bus connection of the test's own, so the service is not told of it and
    // has to learn it from the compositor. Asking for x -640 puts the 640 wide monitor left of one
    // at 0; the layout then shifts by 640, which brings ours to 0,0.
    ASSERT_TRUE(MutterDisplayConfig(bus.value()).moveMonitor(added[0].key, QPoint(-640, 0)));
    EXPECT_TRUE(
        test::pollUntil([&] { return m_service->originOf(display->displayID()) == QPoint(0, 0); }, 5s))
        << "still at " << m_service->originOf(display->displayID()).value_or(QPoint(-1, -1)).x();
    // Created displays have numbers other than 0, so this one has no origin to give.
    EXPECT_FALSE(m_service->originOf(0));
}

// Exercises moveMonitor directly: the moved monitor takes the corner, the others keep their
// arrangement, scale, primary flag and transform, and an unknown monitor is refused.
TEST_F(GnomeVirtualDisplayServiceTest, AMonitorMovedToTheLeftKeepsTheOthersInTheirOrder)
{
    ASSERT_FALSE(m_initial.logicalMonitors.empty());
    auto display = madeHandle(m_service->createDisplay(descriptor("Placed", 640, 480)));
    ASSERT_TRUE(display);
    const std::vector<MutterMonitor> added = addedMonitors(1);
    ASSERT_EQ(added.size(), 1u);
    const MutterMonitorKey ours = added[0].key;
    // Taken once our monitor has its first place, so it holds that monitor too and the loop below
    // has to skip it.
    const std::optional<MutterDisplayState> before = m_probe->state();
    ASSERT_TRUE(before);

    Result<std::shared_ptr<MutterBus>> bus = MutterBus::open();
    ASSERT_TRUE(bus) << bus.reason().toStdString();
    const MutterDisplayConfig config(bus.value());
    // Left of everything: the layout shifts right by our width, as its corner stays at 0,0.
    const Result<Done> asked = config.moveMonitor(ours, QPoint(-640, 0));
    ASSERT_TRUE(asked) << asked.reason().toStdString();
    const std::optional<MutterDisplayState> after = m_probe->waitFor([&](const MutterDisplayState& s) {
        const MutterLogicalMonitor* logical = s.logicalMonitorOf(ours);
        return logical && logical->x == 0 && logical->y == 0;
    });
    ASSERT_TRUE(after);
    const MutterLogicalMonitor* moved = after->logicalMonitorOf(ours);
    ASSERT_TRUE(moved);
    EXPECT_EQ(QPoint(moved->x, moved->y), QPoint(0, 0));
    for (const MutterLogicalMonitor& was : before->logicalMonitors) {
        if (was.monitors == std::vector<MutterMonitorKey>{ours})
            continue;
        const MutterLogicalMonitor* now = after->logicalMonitorOf(was.monitors.at(0));
        ASSERT_TRUE(now);
        // Everything else moves by the width of ours alone: a monitor that was at 0,0 is now at
        // 640,0.
        EXPECT_EQ(QPoint(now->x, now->y), QPoint(was.x + 640, was.y))
            << was.monitors.at(0).connector.toStdString();
        EXPECT_EQ(now->scale, was.scale);
        EXPECT_EQ(now->primary, was.primary);
        EXPECT_EQ(now->transform, was.transform);
    }

    // No monitor has this connector, so the call must fail and say why.
    const Result<Done> unknown = config.moveMonitor({QStringLiteral("Meta-99"), {}, {}, {}}, QPoint(0, 0));
    EXPECT_FALSE(unknown);
    EXPECT_FALSE(unknown.reason().isEmpty());

    // The serial a made-again monitor gets: why the compositor's own memory does not bring it back.
    display.reset();
    // The old monitor must be gone first, or the wait for one added monitor could be met by it and
    // the serials compared would be the same one.
    expectCompositorAsAtStart();
    auto again = madeHandle(m_service->createDisplay(descriptor("Placed", 640, 480)));
    ASSERT_TRUE(again);
    const std::vector<MutterMonitor> remade = addedMonitors(1);
    ASSERT_EQ(remade.size(), 1u);
    EXPECT_NE(remade[0].key.serial, ours.serial);
    again.reset();
    expectCompositorAsAtStart();
}

// A restart as the user sees it: the display put left of the others comes back there.
TEST_F(GnomeVirtualDisplayServiceTest, ADisplayMadeAgainGoesBackToWhereTheUserPutIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString placesFile = folder.filePath(QStringLiteral("places.json"));
    DisplayDescriptor kept = descriptor("Kept", 640, 480);
    // Both runs use this one descriptor, serial included, because the serial the compositor gives
    // the monitor changes each time.
    kept.serialNum = 5;
    Result<std::shared_ptr<MutterBus>> bus = MutterBus::open();
    ASSERT_TRUE(bus) << bus.reason().toStdString();
    const MutterDisplayConfig config(bus.value());

    // Takes the place of the service from SetUp, which was given no places file. No display exists
    // yet, so nothing is lost with the old one.
    m_service = GnomeVirtualDisplayService::connect(m_registry, placesFile);
    ASSERT_TRUE(m_service);
    auto display = madeHandle(m_service->createDisplay(kept));
    ASSERT_TRUE(display);
    std::vector<MutterMonitor> added = addedMonitors(1);
    ASSERT_EQ(added.size(), 1u);
    // As the user would in the desktop's settings.
    const Result<Done> moved = config.moveMonitor(added[0].key, QPoint(-640, 0));
    ASSERT_TRUE(moved) << moved.reason().toStdString();
    // The move must have taken effect before the display is released, or the release could come
    // while the old place still holds.
    ASSERT_TRUE(m_probe->waitFor([&](const MutterDisplayState& s) {
        const MutterLogicalMonitor* logical = s.logicalMonitorOf(added[0].key);
        return logical && logical->x == 0;
    }));
    display.reset();
    m_service.reset();
    expectCompositorAsAtStart();

    // The next start: a service of its own, reading the same file.
    m_registry = std::make_shared<GnomeDisplayRegistry>();
    // The registry is new as well, so nothing held in memory by the first run can supply the
    // place; only the file carries over.
    m_service = GnomeVirtualDisplayService::connect(m_registry, placesFile);
    ASSERT_TRUE(m_service);
    display = madeHandle(m_service->createDisplay(kept));
    ASSERT_TRUE(display);
    added = addedMonitors(1);
    ASSERT_EQ(added.size(), 1u);
    // Read once, with no wait for the place: by the time the monitor is listed and createDisplay
    // has returned, it must already be back where it was.
    const std::optional<MutterDisplayState> state = m_probe->state();
    ASSERT_TRUE(state);
    const MutterLogicalMonitor* ours = state->logicalMonitorOf(added[0].key);
    ASSERT_TRUE(ours);
    EXPECT_EQ(QPoint(ours->x, ours->y), QPoint(0, 0));
    // The baseline was read without our monitor, so every entry counts here and none is skipped:
    // each stands 640 to the right of where it began.
    for (const MutterLogicalMonitor& was : m_initial.logicalMonitors) {
        const MutterLogicalMonitor* now = state->logicalMonitorOf(was.monitors.at(0));
        ASSERT_TRUE(now);
        EXPECT_EQ(QPoint(now->x, now->y), QPoint(was.x + 640, was.y));
    }
    EXPECT_EQ(display->geometry(), QRect(0, 0, 640, 480));
    display.reset();
    expectCompositorAsAtStart();
}

// Follows one display through several edits and two refused ones. Number, size and stream format
// must agree after each accepted edit.
TEST_F(GnomeVirtualDisplayServiceTest, AnEditGivesTheMonitorTheNewModeUnderTheSameNumber)
{
    auto display = madeHandle(m_service->createDisplay(descriptor("Edited", 1280, 720)));
    ASSERT_TRUE(display);
    const std::uint32_t id = display->displayID();
    ASSERT_EQ(addedMonitors(1).size(), 1u);

    // A new size, a new rate alone, and both at once.
    const DisplayMode edits[] = {{1600, 900, 60}, {1600, 900, 30}, {1024, 768, 75}};
    for (const DisplayMode& edit : edits) {
        SCOPED_TRACE(testing::Message() << edit.width << "x" << edit.height << "@" << edit.refreshRate);
        ASSERT_TRUE(display->applySettings({0, {edit}}));
        EXPECT_EQ(display->displayID(), id);
        const QSize size(static_cast<int>(edit.width), static_cast<int>(edit.height));
        const auto edited = [&](const MutterDisplayState& s) {
            const std::vector<MutterMonitor> added = CompositorProbe::added(m_initial, s);
            // Exactly one added monitor means the one before the edit is gone. The size is
            // compared first: a monitor with no current mode has an empty size and fails there, so
            // the pointer used for the rate is not null. The rate counts too, since the second
            // edit changes only that, from 60 to 30, and the size alone would match at once.
            return added.size() == 1 && currentSize(added[0]) == size &&
                   std::abs(added[0].currentMode()->refreshRate - edit.refreshRate) < 0.01;
        };
        const std::optional<MutterDisplayState> state = m_probe->waitFor(edited);
        ASSERT_TRUE(state && edited(*state)) << "the old monitor stayed, or the new mode never came";
        // Looks the number up from the monitor now listed, so the registry must have tied its key
        // to the old number.
        EXPECT_EQ(m_registry->numberOf(CompositorProbe::added(m_initial, *state)[0].key), id);
        EXPECT_EQ(m_service->pixelSize(id), size);
        const std::shared_ptr<PipeWireStream> stream = m_service->streamOf(id).lock();
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->format(), (PipeWireStream::Format{size, edit.refreshRate}));
    }

    // A width of zero and a list with no modes are both turned down, and the display stays at the
    // last accepted edit, 1024x768.
    EXPECT_FALSE(display->applySettings(settings(0, 900, 60)));
    EXPECT_FALSE(display->applySettings(DisplaySettings{}));
    EXPECT_EQ(m_service->pixelSize(id), QSize(1024, 768)) << "a refused edit changed the display";

    display.reset();
    expectCompositorAsAtStart();
}

TEST_F(GnomeVirtualDisplayServiceTest, ARefusalHasAReasonAndLeavesNothingBehind)
{
    struct Case {
        DisplayDescriptor descriptor;
        DisplayRefusal expected;
    };
    // In the first two cases only one side is out of range; the other, 1080 or 1920, is a size
    // accepted elsewhere in these tests. The refusal can therefore be put down to that side.
    const Case cases[] = {
        {descriptor("Too wide", 20000, 1080), DisplayRefusal::UnsupportedSize},
        {descriptor("Too high", 1920, 16385), DisplayRefusal::UnsupportedSize},
        {descriptor("Empty", 0, 0), DisplayRefusal::UnsupportedSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor.name.toStdString());
        const VirtualDisplayService::Created refused = m_service->createDisplay(c.descriptor);
        EXPECT_FALSE(refused);
        EXPECT_EQ(refusalOf(refused), c.expected);
    }
    expectCompositorAsAtStart();

    // Comes after the compositor checks because it changes the address for the whole process. The
    // socket does not exist, so connect must return null.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumbra-bus");
    EXPECT_FALSE(GnomeVirtualDisplayService::connect(m_registry)) << "connected without a bus";
}

// The reverse of the usual order: the service is destroyed while a handle to one of its displays
// is still held.
TEST_F(GnomeVirtualDisplayServiceTest, AServiceThatGoesEndsItsDisplaysAndLeavesItsHandlesHarmless)
{
    auto display = madeHandle(m_service->createDisplay(descriptor("Orphan", 800, 600)));
    ASSERT_TRUE(display);
    const std::uint32_t id = display->displayID();
    ASSERT_EQ(addedMonitors(1).size(), 1u);

    m_service.reset();
    expectCompositorAsAtStart();
    // The registry belongs to the fixture and outlives the service, so the entry has to be taken
    // out when the service goes.
    EXPECT_FALSE(m_registry->find(id));
    // The handle must notice that its service is gone and refuse; its own release below then has
    // nothing left to end.
    EXPECT_FALSE(display->applySettings(settings(1024, 768, 60)));
    display.reset();
}

TEST_F(GnomeVirtualDisplayServiceTest, TheCompositorEndsTheDisplaysOfAProcessThatDies)
{
    QProcess helper;
    // The displays belong to another process, so that it can die without ending this one. The
    // argument matches the two monitors expected below.
    helper.start(QStringLiteral(LUMBRA_GNOME_CRASH_HELPER), {QStringLiteral("2")});
    ASSERT_TRUE(helper.waitForStarted());
    // The helper's line starting with "ready" is the signal to look for its monitors; its error
    // output is shown if no line comes.
    ASSERT_TRUE(helper.waitForReadyRead(30000)) << helper.readAllStandardError().toStdString();
    const QByteArray ready = helper.readLine();
    ASSERT_TRUE(ready.startsWith("ready")) << ready.toStdString();
    EXPECT_EQ(addedMonitors(2).size(), 2u);

    // On Linux this sends SIGKILL, so no destructor in the helper runs and the monitors can go
    // only because the compositor sees its client vanish.
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished());
    expectCompositorAsAtStart();
}

} // namespace
} // namespace lumbra
