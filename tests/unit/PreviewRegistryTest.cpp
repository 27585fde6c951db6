#include "manager/DisplayManager.h"

#include "capture/DisplayPreviewView.h"
#include "model/DisplayConfigCodec.h"
#include "model/SettingsKeys.h"
#include "preview/PreviewWindow.h"

#include "FakePointerButtons.h"
#include "FakeVirtualDisplayService.h"
#include "FakeWakeNotifier.h"
#include "ManualScheduler.h"
#include "ScriptedCaptureService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

DisplayConfig record(const QString& name, std::uint32_t serial)
{
    return DisplayConfig{QUuid::createUuid(), name, 1920, 1080, 60.0, serial, {}, {}, {}, {}};
}

// A manager with every service a preview needs, on Qt's screens (1440 × 875 primary).
class PreviewRegistryTest : public ::testing::Test {
protected:
    DisplayManager& make(const std::vector<DisplayConfig>& saved)
    {
        auto store = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.json")));
        store->setData(SettingsKeys::savedDisplays, *DisplayConfigCodec::encodeList(saved));
        auto scheduler = std::make_unique<test::ManualScheduler>();
        m_scheduler = scheduler.get();
        auto capture = std::make_unique<test::ScriptedCaptureService>(*scheduler);
        capture->state()->content = [] { return test::ScriptedCaptureService::contentWith({}); };
        m_manager = std::make_unique<DisplayManager>(DisplayManager::Services{
            .store = std::move(store),
            .scheduler = std::move(scheduler),
            .displayService = std::make_unique<test::FakeVirtualDisplayService>(),
            .captureService = std::move(capture),
            .wakeNotifier = std::make_unique<test::FakeWakeNotifier>(),
            .pointerButtons = std::make_unique<test::FakePointerButtons>(),
        });
        m_scheduler->runPending();
        return *m_manager;
    }

    QTemporaryDir m_dir;
    test::ManualScheduler* m_scheduler = nullptr;
    std::unique_ptr<DisplayManager> m_manager;
};

} // namespace

TEST_F(PreviewRegistryTest, EachDisplayHasOnePreviewAndItsBorderFollowsTheSwitch)
{
    DisplayManager& m = make({record("A", 1), record("B", 2)});
    ASSERT_EQ(m.previewCount(), 2u);
    const auto& a = m.displays()[0];
    PreviewWindowController* first = m.preview(a->config().id);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->window().isVisible());
    m.openPreview(a);
    EXPECT_EQ(m.previewCount(), 2u);
    EXPECT_EQ(m.preview(a->config().id), first);

    EXPECT_EQ(first->previewView().borderWidth(), 0);
    m.setShowBorders(true);
    EXPECT_EQ(first->previewView().borderWidth(), 1);
}

TEST_F(PreviewRegistryTest, ResetCountsEveryDisplaysPosition)
{
    DisplayManager& m = make({record("A", 1), record("B", 2), record("C", 3)});
    m.preview(m.displays()[1]->config().id)->window().close(); // B's preview closed
    ASSERT_EQ(m.previewCount(), 2u);
    PreviewWindowController* a = m.preview(m.displays()[0]->config().id);
    PreviewWindowController* c = m.preview(m.displays()[2]->config().id);
    a->window().move(10, 10);
    c->window().move(20, 20);
    m.resetAllPreviews();
    EXPECT_EQ(a->window().geometry(), QRect(920, 80, 480, 270));
    EXPECT_EQ(c->window().geometry(), QRect(860, 140, 480, 270)); // position 2: offset 60
}

TEST_F(PreviewRegistryTest, ClosingLeavesTheRegistryButNotTheLastActiveID)
{
    DisplayManager& m = make({record("A", 1)});
    PreviewWindowController* a = m.preview(m.displays()[0]->config().id);
    ASSERT_TRUE(a);
    m.noteActivePreview(*a);
    const QUuid id = m.displays()[0]->config().id;
    a->window().close();
    EXPECT_EQ(m.previewCount(), 0u);
    EXPECT_EQ(m.lastActivePreviewID(), id);

    // Removing a display closes its preview without a second call back.
    m.openPreview(m.displays()[0]);
    ASSERT_EQ(m.previewCount(), 1u);
    m.removeDisplay(*m.displays()[0]);
    EXPECT_EQ(m.previewCount(), 0u);
    EXPECT_TRUE(m.displays().empty());
}
