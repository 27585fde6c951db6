/*
 * Checks that LazyWakeNotifier calls its factory at the first observation and not again at the
 * second, and that events fired on the made notifier reach the observers.
 */
#include "platform/LazyWakeNotifier.h"

#include "FakeWakeNotifier.h"

#include <memory>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

TEST(LazyWakeNotifierTest, MakesItsNotifierOnceAtTheFirstObservationAndPassesEventsOn)
{
    int made = 0;
    test::FakeWakeNotifier* fake = nullptr;
    LazyWakeNotifier notifier([&made, &fake] {
        ++made;
        auto notifier = std::make_unique<test::FakeWakeNotifier>();
        fake = notifier.get();
        return notifier;
    });
    EXPECT_EQ(made, 0);

    int woke = 0;
    const auto first = notifier.observe(WakeEvent::ResumedFromSleep, [&woke] { ++woke; });
    // Steps of 1 and 10 make the total readable: 11 is one call of each callback, while both
    // events reaching both would give 22.
    const auto second = notifier.observe(WakeEvent::ScreenSaverEnded, [&woke] { woke += 10; });
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(fake);
    fake->fire(WakeEvent::ResumedFromSleep);
    fake->fire(WakeEvent::ScreenSaverEnded);
    EXPECT_EQ(woke, 11);
}

} // namespace
} // namespace lumbra
