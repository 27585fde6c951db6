#include "manager/DisplayManager.h"

#include "model/DisplayConfigCodec.h"
#include "model/SettingsKeys.h"
#include "platform/x11/X11VirtualDisplayService.h"

#include "ManualScheduler.h"
#include "X11Session.h"
#include "XrandrProbe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

std::vector<test::ListedMonitor> listedMonitors()
{
    return test::XrandrProbe::monitors().value_or(std::vector<test::ListedMonitor>{});
}

class DisplayManagerX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        m_before = listedMonitors();
    }

    std::unique_ptr<DisplayManager> make(const std::vector<DisplayConfig>& saved)
    {
        auto store = std::make_unique<SettingsStore>(m_dir.path() + QStringLiteral("/settings.json"));
        store->setData(SettingsKeys::savedDisplays, *DisplayConfigCodec::encodeList(saved));
        auto service = X11VirtualDisplayService::connect();
        EXPECT_TRUE(service);
        auto scheduler = std::make_unique<test::ManualScheduler>();
        m_scheduler = scheduler.get();
        return std::make_unique<DisplayManager>(
            DisplayManager::Services{std::move(store), std::move(scheduler), std::move(service)});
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
    auto manager = make(
        {record("Left Studio", 1280, 720, 2), record("Middle", 1920, 1080, 1), record("Right", 800, 600, 3)});
    m_scheduler->runPending();
    ASSERT_EQ(manager->displays().size(), 3u);
    EXPECT_FALSE(manager->lastError());

    const auto monitors = listedMonitors();
    ASSERT_EQ(monitors.size(), m_before.size() + 3);
    std::vector<test::ListedMonitor> ours(monitors.begin() + static_cast<long>(m_before.size()),
                                          monitors.end());
    std::sort(ours.begin(), ours.end(),
              [](const auto& a, const auto& b) { return a.geometry.x() < b.geometry.x(); });
    EXPECT_EQ(ours[0].name, QStringLiteral("Left Studio"));
    EXPECT_EQ(ours[1].name, QStringLiteral("Middle"));
    EXPECT_EQ(ours[2].name, QStringLiteral("Right"));
    EXPECT_EQ(ours[1].geometry.size(), QSize(1920, 1080));

    manager.reset();
    EXPECT_EQ(listedMonitors().size(), m_before.size());
}

TEST_F(DisplayManagerX11Test, SizeTheServerCannotHoldIsReportedInLastError)
{
    auto manager = make({});
    m_scheduler->runPending();
    manager->addNewDisplay(QStringLiteral("Huge"), 8192, 8192, 60);
    EXPECT_EQ(manager->lastError(), QStringLiteral("Failed to create virtual display “Huge”."));
    EXPECT_TRUE(manager->displays().empty());
    EXPECT_EQ(listedMonitors().size(), m_before.size());
}
