/*
 * Creates virtual displays in a running GNOME session and compares what the query service says
 * about them with the compositor's own state, read through a CompositorProbe. The virtual display
 * service and the query service get the same registry, so a display's ID from the first can be
 * looked up in the answers of the second. One test covers the list of online displays; the other
 * runs Qt as an X11 client and asks for the number behind a screen's name. That one finds screens
 * by their rectangle, since a screen may appear or move some time after the compositor's change.
 */
#include "CompositorProbe.h"
#include "CreatedDisplay.h"
#include "EventLoop.h"
#include "GnomeSession.h"

#include "platform/gnome/GnomeDisplayQueryService.h"
#include "platform/gnome/GnomeDisplayRegistry.h"
#include "platform/gnome/GnomeVirtualDisplayService.h"
#include "platform/gnome/MonitorNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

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

// The result points into the vector given, so it is good only while that vector lives unchanged;
// null when no display has the number.
const OnlineDisplay* displayNumbered(const std::vector<OnlineDisplay>& displays, std::uint32_t number)
{
    const auto it = std::find_if(displays.begin(), displays.end(),
                                 [&](const OnlineDisplay& d) { return d.number == number; });
    return it == displays.end() ? nullptr : &*it;
}

// Position and size must both match. Null also while Qt has not yet taken in a layout change,
// which is why the callers poll.
QScreen* screenAt(QRect geometry)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto it =
        std::find_if(screens.begin(), screens.end(), [&](QScreen* s) { return s->geometry() == geometry; });
    return it == screens.end() ? nullptr : *it;
}

class GnomeDisplayQueryServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_GNOME_SESSION();
        m_probe = CompositorProbe::open();
        ASSERT_TRUE(m_probe);
        m_registry = std::make_shared<GnomeDisplayRegistry>();
        m_displays = GnomeVirtualDisplayService::connect(m_registry);
        m_queries = GnomeDisplayQueryService::connect(m_registry);
        ASSERT_TRUE(m_displays && m_queries);
    }

    std::unique_ptr<CompositorProbe> m_probe;
    std::shared_ptr<GnomeDisplayRegistry> m_registry;
    std::unique_ptr<GnomeVirtualDisplayService> m_displays;
    std::unique_ptr<GnomeDisplayQueryService> m_queries;
};

TEST_F(GnomeDisplayQueryServiceTest, ListsOwnDisplaysByTheirNumbersAndTheSessionsMonitorByItsNames)
{
    auto display = madeHandle(m_displays->createDisplay(descriptor("Listed", 1440, 900)));
    ASSERT_TRUE(display);
    const std::optional<std::vector<OnlineDisplay>> online = m_queries->onlineDisplays();
    ASSERT_TRUE(online);
    const std::optional<MutterDisplayState> state = m_probe->state();
    ASSERT_TRUE(state);
    ASSERT_EQ(online->size(), state->monitors.size());

    const OnlineDisplay* own = displayNumbered(*online, display->displayID());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->screenName, QStringLiteral("Listed"));
    EXPECT_EQ(own->pixelSize, QSize(1440, 900));
    // The descriptor asks for no refresh rate, so 60 is what a display gets without one.
    const OnlineDisplayMode mode{1440, 900, 60, true};
    EXPECT_EQ(own->currentMode, mode);
    EXPECT_EQ(own->modes, std::vector<OnlineDisplayMode>{mode});
    EXPECT_EQ(own->widthMM, 0) << "a virtual monitor has no physical size";

    // The session's own monitor, which is not Lumbra's, keeps one number across reads.
    const MutterMonitor& session = state->monitors.front();
    // Guards the choice of the first listed monitor: were it one of ours, the comparison with a
    // foreign number below would test the wrong thing.
    ASSERT_FALSE(m_registry->numberOf(session.key));
    const OnlineDisplay* other = displayNumbered(*online, MonitorNumbers::foreignNumber(session.key));
    ASSERT_TRUE(other);
    // Foreign numbers lie above the range for own displays, so the two kinds cannot collide in one
    // list.
    EXPECT_GT(other->number, MonitorNumbers::lastOwnNumber);
    EXPECT_EQ(other->screenName, session.displayName);
    EXPECT_EQ(other->pixelSize, QSize(1280, 720));
    display.reset();
    const std::optional<std::vector<OnlineDisplay>> later = m_queries->onlineDisplays();
    ASSERT_TRUE(later);
    EXPECT_TRUE(displayNumbered(*later, other->number));
    EXPECT_EQ(later->size(), online->size() - 1);
}

TEST_F(GnomeDisplayQueryServiceTest, TheXWaylandScreenOfADisplayHasItsNumber)
{
    // Qt picks its platform plugin as the application object is made, so this must come first.
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "lumbra_gnome_service_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    auto first = madeHandle(m_displays->createDisplay(descriptor("First", 1024, 768)));
    auto second = madeHandle(m_displays->createDisplay(descriptor("Second", 800, 600)));
    ASSERT_TRUE(first && second);
    const std::optional<MutterDisplayState> state = m_probe->state();
    ASSERT_TRUE(state);
    for (const MutterLogicalMonitor& logical : state->logicalMonitors) {
        const std::optional<QRect> geometry = state->geometryOf(logical);
        ASSERT_TRUE(geometry);
        ASSERT_TRUE(test::pollUntil([&] { return screenAt(*geometry) != nullptr; }, 5s))
            << "no screen at " << geometry->x() << "," << geometry->y();
        const QScreen* screen = screenAt(*geometry);
        const MutterMonitorKey& key = logical.monitors.front();
        // Own displays are expected under their registry number, the session's monitor under the
        // number worked out from its key.
        const std::uint32_t expected = m_registry->numberOf(key).value_or(MonitorNumbers::foreignNumber(key));
        EXPECT_EQ(m_queries->screenNumber(screen->name()), expected) << screen->name().toStdString();
    }
    // The session's one monitor and the two made here.
    EXPECT_EQ(state->logicalMonitors.size(), 3u);
    EXPECT_FALSE(m_queries->screenNumber(QStringLiteral("NO-SUCH-SCREEN")));

    // The compositor moves the second display into the first one's place once that goes.
    const std::uint32_t secondID = second->displayID();
    first.reset();
    // Waits for the session's monitor and the second display to be all that is left.
    const std::optional<MutterDisplayState> moved =
        m_probe->waitFor([&](const MutterDisplayState& s) { return s.logicalMonitors.size() == 2; });
    ASSERT_TRUE(moved);
    const MutterLogicalMonitor* logical = moved->logicalMonitorOf(m_registry->find(secondID)->monitor);
    ASSERT_TRUE(logical);
    const QRect place = *moved->geometryOf(*logical);
    // The size tells the screens apart: the first display had 1024x768 at this corner and the
    // second has 800x600, so a screen Qt still lists from the old layout does not end the wait.
    ASSERT_TRUE(test::pollUntil([&] { return screenAt(place) != nullptr; }, 5s));
    EXPECT_EQ(m_queries->screenNumber(screenAt(place)->name()), secondID);
}

} // namespace
} // namespace lumbra
