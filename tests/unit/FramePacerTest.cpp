#include "platform/FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace lumbra {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

constexpr Clock::duration sixtyHertz = std::chrono::nanoseconds(1'000'000'000 / 60);

// The frames a capture paced by \a pacer takes in one second of content changing at 60 Hz, woken
// by each change and by a millisecond timer that fires \a late after the whole milliseconds it was
// asked for.
int framesInASecond(FramePacer& pacer, Clock::duration late)
{
    const Clock::time_point start;
    const Clock::time_point end = start + 1s;
    Clock::time_point nextChange = start + 3ms;
    constexpr Clock::time_point noTimer = Clock::time_point::max();
    Clock::time_point timer = noTimer;
    bool dirty = false;
    int frames = 0;
    for (;;) {
        const Clock::time_point now = std::min(timer, nextChange);
        if (now >= end)
            return frames;
        if (now == timer) {
            timer = noTimer;
        } else {
            dirty = true;
            nextChange += sixtyHertz;
        }
        if (!dirty)
            continue;
        if (!pacer.isDue(now)) {
            if (timer == noTimer) {
                const auto wait = std::chrono::floor<std::chrono::milliseconds>(pacer.nextDue() - now);
                timer = now + std::max(wait, std::chrono::milliseconds(1)) + late;
            }
            continue;
        }
        pacer.consume(now);
        dirty = false;
        ++frames;
    }
}

TEST(FramePacerTest, KeepsUpWithContentAtItsOwnRate)
{
    for (const Clock::duration late :
         {Clock::duration(0us), Clock::duration(300us), Clock::duration(900us)}) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::microseconds>(late).count());
        FramePacer pacer(sixtyHertz, 1500us);
        EXPECT_EQ(framesInASecond(pacer, late), 60);
    }
}

TEST(FramePacerTest, TakesAFrameWithinTheSlackOfItsTurn)
{
    FramePacer pacer(sixtyHertz, 1500us);
    const Clock::time_point start;
    EXPECT_TRUE(pacer.isDue(start));
    pacer.consume(start);
    EXPECT_EQ(pacer.nextDue(), start + sixtyHertz);
    EXPECT_FALSE(pacer.isDue(start + sixtyHertz - 2ms));
    EXPECT_TRUE(pacer.isDue(start + sixtyHertz - 1ms));
    // Taken early, the frame keeps the schedule: the next turn is one interval after this one.
    pacer.consume(start + sixtyHertz - 1ms);
    EXPECT_EQ(pacer.nextDue(), start + 2 * sixtyHertz);
}

TEST(FramePacerTest, AfterAPauseStartsAfreshWithoutABurst)
{
    FramePacer pacer(sixtyHertz);
    const Clock::time_point start;
    pacer.consume(start);
    const Clock::time_point later = start + 5s + 3ms;
    EXPECT_TRUE(pacer.isDue(later));
    pacer.consume(later);
    EXPECT_FALSE(pacer.isDue(later + 1ms));
    EXPECT_EQ(pacer.nextDue(), later + sixtyHertz);
}

} // namespace
} // namespace lumbra
