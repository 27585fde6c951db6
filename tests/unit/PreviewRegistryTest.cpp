/*
 * Checks which displays have an open preview as they are added, closed, removed and restored, and
 * how settings of the manager reach those windows. The tests act on the manager or close a window
 * directly, then look previews up again by display id. Closing a window takes its preview out of
 * the count but leaves the display in the list, and several tests rest on that difference.
 */
#include "capture/DisplayPreviewView.h"
#include "preview/PreviewWindow.h"

#include <QWidget>

#include "PreviewManagerFixture.h"

using namespace lumbra;
using lumbra::test::record;

namespace {

using PreviewRegistryTest = test::PreviewManagerFixture;

} // namespace

// The default place of the first preview, at the primary screen's top right, would cover the
// main window there.
TEST_F(PreviewRegistryTest, ANewPreviewOpensClearOfTheMainWindow)
{
    DisplayManager& m = make({});
    QWidget main;
    main.setGeometry(800, 60, 500, 400);
    main.show();
    m.setMainWindow(&main);
    m.addNewDisplay(QStringLiteral("Stage"), 1920, 1080, 60);
    // The preview is expected only once the work queued by addNewDisplay has run.
    m_scheduler->runPending();
    ASSERT_EQ(m.previewCount(), 1u);
    const QRect frame = previewAt(0).window().geometry();
    EXPECT_FALSE(frame.intersects(main.frameGeometry())) << frame.x() << "," << frame.y();
    EXPECT_TRUE(QRect(0, 0, 1440, 875).contains(frame));
}

TEST_F(PreviewRegistryTest, EachDisplayHasOnePreviewAndItsBorderFollowsTheSwitch)
{
    DisplayManager& m = make({record("A", 1), record("B", 2)});
    ASSERT_EQ(m.previewCount(), 2u);
    const auto& a = m.displays()[0];
    PreviewWindowController* first = m.preview(a->config().id);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->window().isVisible());
    // Opening an already open preview must be harmless: the count stays at 2 and the same
    // controller is returned.
    m.openPreview(a);
    EXPECT_EQ(m.previewCount(), 2u);
    EXPECT_EQ(m.preview(a->config().id), first);

    EXPECT_EQ(first->previewView().borderWidth(), 0);
    m.setShowBorders(true);
    EXPECT_EQ(first->previewView().borderWidth(), 1);
}

// The switch reaches the open previews and the ones opened later, and is remembered.
TEST_F(PreviewRegistryTest, PreviewsOnAllWorkspacesReachesEveryPreview)
{
    using State = WindowHints::State;
    // Hints are switched on here because the lambda below reads m_hints, which is null otherwise.
    DisplayManager& m = make({record("A", 1), record("B", 2)}, true);
    const auto window = [&](std::size_t index) -> const test::FakeWindowHints::Window& {
        // Looked up afresh on each call, since closing and reopening B may give it another window
        // and a saved handle would then be out of date.
        return m_hints->windows[m.preview(m.displays()[index]->config().id)->window().windowHandle()];
    };
    EXPECT_FALSE(window(0).onAllWorkspaces);
    m.setPreviewsOnAllWorkspaces(true);
    EXPECT_EQ(m.store().boolean(SettingsKeys::previewsOnAllWorkspaces), true);
    for (const std::size_t index : {0u, 1u}) {
        EXPECT_TRUE(window(index).onAllWorkspaces);
        EXPECT_TRUE(window(index).states.count(State::SkipTaskbar) &&
                    window(index).states.count(State::SkipPager));
    }
    m.preview(m.displays()[1]->config().id)->window().close();
    m.openPreview(m.displays()[1]);
    EXPECT_TRUE(window(1).onAllWorkspaces) << "a preview opened later";
    m.setPreviewsOnAllWorkspaces(false);
    EXPECT_FALSE(window(0).onAllWorkspaces);
    EXPECT_FALSE(window(0).states.count(State::SkipTaskbar));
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
    // Places go by position in the display list. A at 0 lands on (920, 80); C at 2 lands 60
    // further left and down, 920 − 60 = 860 and 80 + 60 = 140. Counting only open previews would
    // put C at position 1, on (890, 110).
    EXPECT_EQ(a->window().geometry(), QRect(920, 80, 480, 270));
    EXPECT_EQ(c->window().geometry(), QRect(860, 140, 480, 270)); // position 2: offset 60
}

TEST_F(PreviewRegistryTest, ClosingLeavesTheRegistryButNotTheLastActiveID)
{
    DisplayManager& m = make({record("A", 1)});
    PreviewWindowController* a = m.preview(m.displays()[0]->config().id);
    ASSERT_TRUE(a);
    m.noteActivePreview(*a);
    // Copied before the window closes, so the comparison afterwards needs neither the controller
    // nor the display.
    const QUuid id = m.displays()[0]->config().id;
    a->window().close();
    EXPECT_EQ(m.previewCount(), 0u);
    EXPECT_EQ(m.lastActivePreviewID(), id);

    // Removing a display closes its preview without a second call back.
    m.openPreview(m.displays()[0]);
    ASSERT_EQ(m.previewCount(), 1u);
    // Here the preview is still open, so the removal itself has to close it and bring the count
    // from 1 to 0.
    m.removeDisplay(*m.displays()[0]);
    EXPECT_EQ(m.previewCount(), 0u);
    EXPECT_TRUE(m.displays().empty());
}

// Undo brings a preview back where it was when one was open, and leaves a closed one closed.
TEST_F(PreviewRegistryTest, AnUndoneRemovalReopensThePreviewThatWasOpen)
{
    DisplayManager& m = make({record("A", 1), record("B", 2)});
    const QUuid a = m.displays()[0]->config().id;
    const QUuid b = m.displays()[1]->config().id;
    m.preview(a)->window().move(40, 50);
    // Read back from the window instead of written out, so the later comparison is with the place
    // the window really took.
    const QRect frame = m.preview(a)->window().geometry();
    m.preview(b)->window().close();

    // One display at a time is removed and brought back, a with its preview open and b with it
    // closed. The delay passes on the manual scheduler, without real waiting.
    for (const QUuid& id : {a, b}) {
        m.removeDisplay(id);
        m_scheduler->advance(DisplayManager::recreateDelay);
        m.undoRemoval();
    }
    ASSERT_EQ(m.displays().size(), 2u);
    // Looked up by id and not by index, so the test does not depend on where an undone display
    // returns in the list.
    ASSERT_TRUE(m.preview(a));
    EXPECT_EQ(m.preview(a)->window().geometry(), frame);
    EXPECT_FALSE(m.preview(b));
}
