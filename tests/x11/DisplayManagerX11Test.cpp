/*
 * Restores and creates displays through a DisplayManager on a live X server, then compares what
 * the manager says with what separate observers find there: a monitor listing, a second connection
 * and another process. Each test starts from a list of the monitors present beforehand, builds a
 * manager from saved records and runs the manual scheduler's pending work before it looks at the
 * result. Monitor counts are mostly checked against that earlier list.
 */
#include "manager/DisplayManager.h"

#include "display/MonitorProfiles.h"

#include "platform/Edid.h"
#include "model/DisplayConfigCodec.h"
#include "model/SettingsKeys.h"
#include "platform/x11/X11DisplayQueryService.h"
#include "platform/x11/X11VirtualDisplayService.h"

#include "DisplayLister.h"
#include "ManualScheduler.h"
#include "OutputEdid.h"
#include "SamplePanel.h"
#include "ServerProbe.h"
#include "X11Session.h"
#include "XrandrProbe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// A listing that gives nothing becomes an empty one, so callers can compare sizes without
// unwrapping an optional.
std::vector<test::ListedMonitor> listedMonitors()
{
    return test::XrandrProbe::monitors().value_or(std::vector<test::ListedMonitor>{});
}

class DisplayManagerX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        // Taken before any manager exists, so it holds no display made by the test.
        m_before = listedMonitors();
    }

    // Stores the records in their encoded form first, because the manager finds its displays in
    // the store it is given. The records must be encodable: the result is dereferenced unchecked.
    // Callers run the scheduler's pending work before they expect displays.
    std::unique_ptr<DisplayManager> make(const std::vector<DisplayConfig>& saved)
    {
        auto store = std::make_unique<SettingsStore>(m_dir.path() + QStringLiteral("/settings.json"));
        store->setData(SettingsKeys::savedDisplays, *DisplayConfigCodec::encodeList(saved));
        auto service = X11VirtualDisplayService::connect();
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and this
        // method must return a pointer.
        EXPECT_TRUE(service);
        auto scheduler = std::make_unique<test::ManualScheduler>();
        // Kept before the move hands the scheduler to the manager. The manager owns it, so this
        // pointer must not be used once the manager is gone.
        m_scheduler = scheduler.get();
        return std::make_unique<DisplayManager>(
            DisplayManager::Services{.store = std::move(store),
                                     .scheduler = std::move(scheduler),
                                     .displayService = std::move(service),
                                     .displayQueries = X11DisplayQueryService::connect()});
    }

    static DisplayConfig record(const QString& name, std::int64_t w, std::int64_t h, std::uint32_t serial)
    {
        return DisplayConfig{QUuid::createUuid(), name, w, h, 60.0, serial, {}, {}, {}, {}};
    }

    QTemporaryDir m_dir;
    test::ManualScheduler* m_scheduler = nullptr;
    std::vector<test::ListedMonitor> m_before;
};

} // namespace

TEST_F(DisplayManagerX11Test, RestoredDisplaysAreLiveMonitorsInStoredOrderUntilTheManagerGoes)
{
    // The serials 2, 1, 3 differ from the list order on purpose: sorted by serial, "Middle" would
    // come first, while stored order puts "Left Studio" first.
    auto manager = make(
        {record("Left Studio", 1280, 720, 2), record("Middle", 1920, 1080, 1), record("Right", 800, 600, 3)});
    m_scheduler->runPending();
    ASSERT_EQ(manager->displays().size(), 3u);
    EXPECT_FALSE(manager->lastError());

    const auto monitors = listedMonitors();
    ASSERT_EQ(monitors.size(), m_before.size() + 3);
    // Relies on the listing naming the earlier monitors first: with one monitor before, entries 1
    // to 3 are the new ones.
    std::vector<test::ListedMonitor> ours(monitors.begin() + static_cast<long>(m_before.size()),
                                          monitors.end());
    // Stored order shows as position from left to right, so the listing's own order is taken out
    // of the comparison.
    std::sort(ours.begin(), ours.end(),
              [](const auto& a, const auto& b) { return a.geometry.x() < b.geometry.x(); });
    EXPECT_EQ(ours[0].name, QStringLiteral("Left Studio"));
    EXPECT_EQ(ours[1].name, QStringLiteral("Middle"));
    EXPECT_EQ(ours[2].name, QStringLiteral("Right"));
    EXPECT_EQ(ours[1].geometry.size(), QSize(1920, 1080));

    // Destroying the manager must take its monitors off the server, leaving the earlier count.
    manager.reset();
    EXPECT_EQ(listedMonitors().size(), m_before.size());
}

TEST_F(DisplayManagerX11Test, SizeTheServerCannotHoldIsReportedInLastError)
{
    auto manager = make({});
    m_scheduler->runPending();
    manager->addNewDisplay(QStringLiteral("Huge"), 8192, 8192, 60);
    // The name stands between U+2068 and U+2069, the Unicode marks that isolate its text direction
    // from the sentence; the exact comparison needs both.
    EXPECT_EQ(manager->lastError(), QStringLiteral("Failed to create virtual display “\u2068Huge\u2069”. The "
                                                   "display server cannot hold a display of this size."));
    // A refused display leaves no trace, neither in the manager's list nor on the server.
    EXPECT_TRUE(manager->displays().empty());
    EXPECT_EQ(listedMonitors().size(), m_before.size());
}

TEST_F(DisplayManagerX11Test, CopyOfAConnectedMonitorCarriesItsIdentityToOtherProcesses)
{
    const DisplayMode native{2560, 1440, 60};
    // Must live to the end of the test, since its destructor takes the EDID off the output again.
    const auto edid = test::OutputEdid::put(QStringLiteral("screen"), Edid::build(test::panel(), &native));
    ASSERT_TRUE(edid);
    auto manager = make({record("Already here", 1280, 720, 1)});
    m_scheduler->runPending();
    ASSERT_EQ(manager->displays().size(), 1u);

    // The physical monitor with its panel's identity; this manager's own display is left out.
    const std::vector<MonitorProfile> monitors = manager->connectedMonitors();
    const auto probe = test::ServerProbe::open();
    ASSERT_TRUE(probe);
    // A monitor's id is the atom of its name, so the expected value is looked up on the server.
    const std::uint32_t physical = probe->atomOf(QStringLiteral("PHYS-1"));
    ASSERT_EQ(monitors.size(), 1u);
    const MonitorProfile& panel = monitors[0];
    EXPECT_EQ(panel.id, physical);
    EXPECT_EQ(panel.name, QStringLiteral("DELL U2720Q"));
    EXPECT_EQ(panel.vendorID, 0x10ACu);
    EXPECT_EQ(panel.productID, 0x40F4u);
    EXPECT_EQ(panel.width, 2560);
    EXPECT_EQ(panel.height, 1440);
    // The rate its EDID's timing runs at: 241.50 MHz over 2720 x 1481 pixels, as the server runs 60 Hz.
    EXPECT_NEAR(panel.refreshRate, 59.95, 0.01);
    EXPECT_EQ(panel.widthMM, 600);
    EXPECT_EQ(panel.heightMM, 340);

    manager->copyFromMonitor(panel);
    ASSERT_EQ(manager->displays().size(), 2u);
    EXPECT_FALSE(manager->lastError());
    // Index 1, because the restored display already holds index 0.
    const std::uint32_t copy = manager->displays()[1]->displayID();
    EXPECT_EQ(manager->connectedMonitors(), monitors); // the copy is this manager's own

    // Its published EDID says what the panel's says.
    const auto records = probe->records();
    const auto published =
        std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.atom == copy; });
    ASSERT_NE(published, records.end());
    const std::optional<EdidInfo> info = Edid::parse(published->edid);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->manufacturer, 0x10AC);
    EXPECT_EQ(info->productCode, 0x40F4);
    EXPECT_EQ(info->widthMM, 600u);
    EXPECT_EQ(info->heightMM, 340u);

    // Another Lumbra process lists both, the copy with the panel's values.
    const auto others = test::listedByAnotherProcess();
    ASSERT_TRUE(others);
    // With an empty set of own ids nothing is filtered out, so the copy is listed here although
    // the manager's own list omits it.
    std::set<std::uint32_t> noneOwn;
    const auto profiles = MonitorProfiles::connectedMonitors(*others, noneOwn);
    const auto seen =
        std::find_if(profiles.begin(), profiles.end(), [&](const auto& p) { return p.id == copy; });
    ASSERT_NE(seen, profiles.end());
    // Name, identity, size and rate must all match the panel; just the id may differ.
    MonitorProfile expected = panel;
    expected.id = copy;
    EXPECT_EQ(*seen, expected);
    // The two extra are the restored display and the copy.
    EXPECT_EQ(profiles.size(), m_before.size() + 2);
}
