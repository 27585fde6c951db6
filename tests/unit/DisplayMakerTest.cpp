/*
 * Drives DisplayMaker with a fake display service and a hand-moved scheduler, so refusals,
 * overlapping requests and postponed work play out without a display server or real waiting. The
 * tests steer the service through its state(): what it refuses and why, the largest screen it
 * reports, and a hook that runs while a display is being created. Results are checked on two
 * paths, the MadeDisplay that make() returns and the onMade callback. Service and scheduler are
 * declared before the maker that is built on them, so they are destroyed after it.
 */
#include "manager/DisplayMaker.h"

#include "FakeVirtualDisplayService.h"
#include "ManualScheduler.h"

#include <utility>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// Each call draws a fresh id, so two records stay distinct displays although they differ otherwise
// only in name.
DisplayConfig record(const QString& name)
{
    return DisplayConfig{QUuid::createUuid(), name, 1920, 1080, 60.0, 1, {}, {}, {}, {}};
}

struct RefusalCase {
    DisplayRefusal refusal;
    /// What the service says of its largest screen.
    QSize largestScreen;
    // UTF-8, since some texts hold “×” or curly quotes; the comparison decodes it with fromUtf8.
    const char* words;
};

} // namespace

// Each refusal of the service reaches the user in the words of its kind; only a refusal for room
// names the screen's limit, and the compositor's own words stay in the log.
TEST(DisplayMaker, ARefusalIsToldInTheWordsOfItsKind)
{
    // Also given to the kinds whose words must not mention it, so a limit leaking into them would
    // fail the comparison.
    const QSize limit(8192, 8192);
    const RefusalCase cases[] = {
        {DisplayRefusal::NoServer, limit, "No display server can be reached."},
        {DisplayRefusal::UnsupportedSize, limit, "The display server cannot hold a display of this size."},
        {DisplayRefusal::NoRoom, limit,
         "The screen has no room left for it and cannot grow past 8192 × 8192."},
        {DisplayRefusal::NoRoom, {}, "The screen has no room left for it and cannot grow."},
        {DisplayRefusal::NoName, limit, "No name for it is free on the display server."},
        {DisplayRefusal::TooMany, limit,
         "The display server already has as many Lumbra displays as Lumbra can keep track of."},
        {DisplayRefusal::ModeRefused, limit, "The display server did not accept its mode."},
        {DisplayRefusal::UnsupportedDesktop, limit, "This desktop cannot get virtual displays yet."},
        {DisplayRefusal::BackendNotLoaded, limit,
         "Lumbra's support for this desktop cannot be loaded (see the log)."},
        {DisplayRefusal::ServiceUnreachable, limit,
         "The desktop's service for virtual displays cannot be reached."},
        {DisplayRefusal::NoStream, limit, "The picture stream that keeps it alive could not be set up."},
        {DisplayRefusal::Untrusted, limit,
         "The X server does not trust Lumbra, as with “ssh -X”. Connect with “ssh -Y” instead."},
        {DisplayRefusal::CompositorRefused, limit, "The display server refused it."},
        {DisplayRefusal::Refused, limit, "The display server refused it."},
    };
    test::ManualScheduler scheduler;
    test::FakeVirtualDisplayService service;
    service.state()->refuse = [](const DisplayDescriptor&) { return true; };
    DisplayMaker maker(service, scheduler);
    int made = 0;
    maker.onMade = [&](const std::shared_ptr<VirtualDisplay>&) { ++made; };
    for (const RefusalCase& c : cases) {
        service.state()->refusal = c.refusal;
        service.state()->largestScreen = c.largestScreen;
        const MadeDisplay result = maker.make(record(QStringLiteral("Studio")));
        // Must stop the test here, because reason() is read next and only a refusal has one.
        ASSERT_FALSE(result) << c.words;
        EXPECT_EQ(result.reason().kind, c.refusal) << c.words;
        EXPECT_EQ(result.reason().words, QString::fromUtf8(c.words));
    }
    EXPECT_EQ(made, 0);
    // The name holds “%1” on purpose: filling in name and reason one after the other would put
    // “Why.” inside the name.
    EXPECT_EQ(DisplayMaker::failureMessage(QStringLiteral("Studio %1"), QStringLiteral("Why.")),
              QStringLiteral("Failed to create virtual display “\u2068Studio %1\u2069”. Why."));
}

// While the service waits for one display, the loop it serves may ask for another: that one is
// refused in words, and work held back for the end runs once the first is made.
TEST(DisplayMaker, MakesOneAtATimeAndHoldsWorkBackUntilItIsDone)
{
    test::ManualScheduler scheduler;
    test::FakeVirtualDisplayService service;
    DisplayMaker maker(service, scheduler);
    std::vector<std::shared_ptr<VirtualDisplay>> told;
    maker.onMade = [&](const std::shared_ptr<VirtualDisplay>& display) { told.push_back(display); };
    // Stays empty if the hook never runs, which keeps “not asked” apart from “asked and refused”.
    std::optional<MadeDisplay> meanwhile;
    bool heldBackRan = false;
    bool asked = false;
    service.state()->whileCreating = [&] {
        // The flag is set before the nested make(), so a second entry into the hook returns at
        // once instead of recursing.
        if (std::exchange(asked, true))
            return;
        EXPECT_TRUE(maker.isMaking());
        meanwhile = maker.make(record(QStringLiteral("Second")));
        maker.whenIdle([&] { heldBackRan = true; });
    };
    const MadeDisplay first = maker.make(record(QStringLiteral("First")));
    ASSERT_TRUE(first);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front(), first.value());
    ASSERT_TRUE(meanwhile);
    ASSERT_FALSE(*meanwhile);
    EXPECT_EQ(meanwhile->reason().words,
              QStringLiteral("Lumbra is making another display. Try again in a moment."));
    EXPECT_FALSE(maker.isMaking());
    // The maker is already idle, yet the work has not run: it waits for the scheduler, not for
    // make() to return.
    EXPECT_FALSE(heldBackRan);
    scheduler.advance(DisplayMaker::whileMakingRetry);
    EXPECT_TRUE(heldBackRan);
}
