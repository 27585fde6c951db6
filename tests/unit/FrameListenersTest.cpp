/*
 * Checks how a told frame spreads over the registered listeners: by media kind, past those already
 * destroyed, and over a list that grows during the telling. The Listener here records what it
 * hears and can run an action from inside the callback, which lets a test call add in the middle
 * of tell.
 */
#include "platform/FrameListeners.h"

#include <functional>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

struct Listener final : FrameListener {
    std::vector<CapturedFrame> heard;
    std::function<void()> whileTold;

    void frameArrived(const CapturedFrame& frame, MediaKind kind) override
    {
        EXPECT_EQ(kind, MediaKind::Video);
        heard.push_back(frame);
        // The exchange empties whileTold before the action runs, so one setting gives one run,
        // even if the action led back here.
        if (whileTold)
            std::exchange(whileTold, nullptr)();
    }
};

} // namespace

TEST(FrameListenersTest, VideoListenersStillThereHearEachFrameWithItsStatusAndSurface)
{
    FrameListeners listeners;
    auto video = std::make_shared<Listener>();
    auto sound = std::make_shared<Listener>();
    auto gone = std::make_shared<Listener>();
    listeners.add(video, MediaKind::Video);
    listeners.add(sound, MediaKind::Audio);
    listeners.add(gone, MediaKind::Video);
    // Drops the test's own reference before any frame is told, so tell meets an entry whose
    // listener may no longer exist.
    gone.reset();

    const auto surface = std::make_shared<FrameSurface>(QImage(2, 2, QImage::Format_RGB32));
    listeners.tell(FrameStatus::Complete, surface);
    listeners.tell(FrameStatus::Idle, nullptr);
    ASSERT_EQ(video->heard.size(), 2u);
    EXPECT_EQ(video->heard[0].status, FrameStatus::Complete);
    EXPECT_EQ(video->heard[0].surface, surface) << "by reference, not a copy";
    EXPECT_TRUE(video->heard[0].isValid);
    EXPECT_EQ(video->heard[1].status, FrameStatus::Idle);
    EXPECT_EQ(video->heard[1].surface, nullptr);
    EXPECT_TRUE(sound->heard.empty());
}

TEST(FrameListenersTest, AListenerAddedWhileAFrameIsToldHearsTheNextOne)
{
    FrameListeners listeners;
    auto first = std::make_shared<Listener>();
    auto added = std::make_shared<Listener>();
    auto second = std::make_shared<Listener>();
    listeners.add(first, MediaKind::Video);
    listeners.add(second, MediaKind::Video);
    // Enough that the list's storage moves while it is being told.
    first->whileTold = [&] {
        for (int i = 0; i < 16; ++i)
            listeners.add(added, MediaKind::Video);
    };
    listeners.tell(FrameStatus::Complete, nullptr);
    EXPECT_TRUE(added->heard.empty());
    EXPECT_EQ(second->heard.size(), 1u);
    listeners.tell(FrameStatus::Idle, nullptr);
    // Sixteen adds of one listener make sixteen entries, so the single Idle frame is heard sixteen
    // times.
    EXPECT_EQ(added->heard.size(), 16u);
}
