/*
 * Drives a capture lifecycle through starts, waits, failures and restarts on a clock the tests
 * move by hand. runPending() runs what is due now and advance() moves the time on, so delays are
 * checked to the millisecond without sleeping. The fake capture service shares its state with the
 * test, which sets sizes, contents and errors there and later counts queries and streams. A
 * lifecycle receives scheduler, service and wake notifier in one context and its display with
 * start(). Tests that loop over cases build a fresh scheduler and service for each, so that no
 * timer or count carries over.
 */
#include "capture/CaptureLifecycle.h"

#include "FakeVirtualDisplayService.h"
#include "FakeWakeNotifier.h"
#include "ManualScheduler.h"
#include "ScriptedCaptureService.h"

#include <cmath>

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace lumbra;
using namespace std::chrono_literals;
using test::ScriptedCaptureService;

namespace {

// Carries no picture, yet counts as a sign of life: the watchdog test delivers one to move the
// moment from which a stall is measured.
CapturedFrame idleFrame()
{
    CapturedFrame frame;
    frame.status = FrameStatus::Idle;
    return frame;
}

class CaptureLifecycleTest : public ::testing::Test {
protected:
    // Sets up the smooth path: the display already has its configured size and is listed as
    // capturable, so one turn of the queue leads to a running stream. The content function calls
    // id() at each query and so follows a replaced m_display; the size is stored under the first
    // display's ID and does not.
    void SetUp() override
    {
        m_display = makeDisplay(60);
        m_capture->pixelSizes[id()] = QSize(1920, 1080);
        m_capture->content = [this] { return ScriptedCaptureService::contentWith({id()}); };
    }

    std::shared_ptr<VirtualDisplay> makeDisplay(double refreshRate)
    {
        DisplayConfig c{QUuid::createUuid(), "Studio", 1920, 1080, refreshRate, 1, {}, {}, {}, {}};
        return VirtualDisplay::create(c, m_displays).value();
    }

    std::uint32_t id() const { return m_display->displayID(); }
    ScriptedCaptureService::Stream& lastStream() const { return *m_capture->streams.back(); }
    // Gives 3 while a started lifecycle watches all three events and 0 after close(). A second
    // installation by a restart would push it above 3.
    int observers() const
    {
        return m_wake.observerCount(WakeEvent::ResumedFromSleep) +
               m_wake.observerCount(WakeEvent::ScreenSaverEnded) +
               m_wake.observerCount(WakeEvent::SessionActivated);
    }
    // The 1 subtracted is the display made in SetUp(). Another makeDisplay() would add to the list
    // too, so the absolute count suits tests with a single display.
    std::size_t settingsApplied() const { return m_displays.state()->applied.size() - 1; } // beyond creation

    /// A started lifecycle with a running stream.
    CaptureLifecycle& streaming()
    {
        // One turn suffices because SetUp() leaves nothing to wait for. The check is an EXPECT
        // since the ASSERT macros need a function that returns void.
        m_lifecycle.start(m_display);
        m_scheduler.runPending();
        EXPECT_TRUE(m_lifecycle.hasStream());
        return m_lifecycle;
    }

    // QCoreApplication keeps a reference to argc, so this member has to be declared before it and
    // outlive it.
    int argc = 0;
    QCoreApplication m_app{argc, nullptr}; // for the stop notice's hop to the main thread
    test::ManualScheduler m_scheduler;
    ScriptedCaptureService m_service{m_scheduler};
    std::shared_ptr<ScriptedCaptureService::State> m_capture = m_service.state();
    test::FakeWakeNotifier m_wake;
    CaptureContext m_context{m_scheduler, m_service, m_wake};
    test::FakeVirtualDisplayService m_displays;
    std::shared_ptr<VirtualDisplay> m_display;
    // Declared last and therefore destroyed first, while the display, the context and the fakes it
    // works with still exist.
    CaptureLifecycle m_lifecycle{m_context};
};

} // namespace

TEST_F(CaptureLifecycleTest, StartsAStreamOfTheDisplayWithoutThisProgramsWindows)
{
    EXPECT_EQ(m_lifecycle.statusText(), QStringLiteral("Connecting…"));
    EXPECT_TRUE(m_lifecycle.isStatusVisible());
    // Set before there is a stream: the lifecycle has to remember the size and hand it to the
    // stream it makes, which outputSizes confirms below.
    m_lifecycle.setOutputSize(QSize(480, 270));

    m_lifecycle.start(m_display);
    EXPECT_TRUE(m_lifecycle.isStarting());
    EXPECT_EQ(m_capture->contentQueries, 0); // the run starts on the next turn
    m_scheduler.runPending();

    ASSERT_EQ(m_capture->streams.size(), 1u);
    const ScriptedCaptureService::Stream& stream = lastStream();
    EXPECT_EQ(stream.target.displayID, id());
    EXPECT_EQ(stream.target.hiddenProcessIDs, std::vector<std::int64_t>{QCoreApplication::applicationPid()});
    EXPECT_EQ(stream.settings, (StreamSettings{1920, 1080, {60, 1}, 0x42475241, 3, true}));
    EXPECT_EQ(stream.outputSizes, std::vector<QSize>{QSize(480, 270)});
    EXPECT_TRUE(stream.started);
    EXPECT_TRUE(m_lifecycle.hasStream());
    EXPECT_FALSE(m_lifecycle.isStarting());
    EXPECT_FALSE(m_lifecycle.isStatusVisible());
    EXPECT_TRUE(m_lifecycle.statusText().isEmpty());
    // No frame has come yet. The receiver's time begins with the stream, so the watchdog measures
    // a stall from the start and not from some older moment.
    EXPECT_EQ(m_lifecycle.receiver().lastFrameTime(), m_scheduler.now());
    EXPECT_EQ(settingsApplied(), 0u); // the size matched at once
}

TEST_F(CaptureLifecycleTest, WholeRefreshAndFrameRate)
{
    const double nan = std::nan("");
    // Halves round away from zero: 0.5 gives 1 and -2.5 gives -3. The range is judged after
    // rounding: 2147483647.5 becomes 2147483648, one more than 32 bits hold, so there is no
    // result. Converting such a value, a NaN or an infinity to an integer would be undefined
    // behaviour.
    const std::pair<double, std::optional<std::int32_t>> cases[] = {{59.94, 60},
                                                                    {29.97, 30},
                                                                    {23.976, 24},
                                                                    {0.4, 0},
                                                                    {0.5, 1},
                                                                    {-2.5, -3},
                                                                    {2147483647.0, 2147483647},
                                                                    {2147483647.5, std::nullopt},
                                                                    {nan, std::nullopt},
                                                                    {INFINITY, std::nullopt}};
    for (const auto& [rate, whole] : cases)
        EXPECT_EQ(CaptureLifecycle::wholeRefresh(rate), whole) << rate;
    // A rate below 1 is raised to 1, so a display of 0.4 Hz, whose whole rate is 0, would still be
    // given a valid frame rate of 1/1.
    EXPECT_EQ(CaptureLifecycle::frameRateFor(60), (FrameRate{60, 1}));
    EXPECT_EQ(CaptureLifecycle::frameRateFor(0), (FrameRate{1, 1}));
    EXPECT_EQ(CaptureLifecycle::frameRateFor(-3), (FrameRate{1, 1}));
}

TEST_F(CaptureLifecycleTest, RefreshRateThatNoStreamTakesIsReported)
{
    m_display = makeDisplay(std::nan(""));
    ASSERT_TRUE(m_display);
    // A display can be created with NaN as its rate; it is the run that refuses it. The run ends
    // with the text and without a stream, since no frame rate can be derived.
    m_lifecycle.start(m_display);
    m_scheduler.runPending();
    EXPECT_EQ(m_lifecycle.statusText(),
              QStringLiteral("The refresh rate of this display (nan Hz) cannot be captured.\n"
                             "Edit the display and choose another refresh rate."));
    EXPECT_FALSE(m_lifecycle.isStarting());
    EXPECT_TRUE(m_capture->streams.empty());
}

TEST_F(CaptureLifecycleTest, SecondStartDuringARunOnlyChangesTheDisplay)
{
    m_lifecycle.start(m_display);
    // The rates differ, 60 and 30, so that the stream's settings reveal which display the run
    // used.
    const auto other = makeDisplay(30);
    m_lifecycle.start(other);
    m_scheduler.runPending();
    EXPECT_EQ(m_capture->contentQueries, 1);
    EXPECT_EQ(m_capture->streams.size(), 1u);
    EXPECT_EQ(m_lifecycle.currentDisplay(), other);
    EXPECT_EQ(lastStream().settings.maxFrameRate.num, 60); // the first run's display
}

TEST_F(CaptureLifecycleTest, MissingPermissionIsRequestedOncePerRun)
{
    m_capture->permitted = false;
    // Three lifecycles on one context, as with several previews open: the request for access is
    // shared among them, so the user would be asked once and not three times.
    CaptureLifecycle second(m_context);
    CaptureLifecycle third(m_context);
    for (CaptureLifecycle* lifecycle : {&m_lifecycle, &second, &third}) {
        // The text is there without a turn of the queue, so the permission is checked inside
        // start() itself. No run begins, but the watchdog does, and it is what notices the
        // permission later.
        lifecycle->start(m_display);
        EXPECT_EQ(lifecycle->statusText(),
                  QStringLiteral("Screen Recording permission is required.\nGrant it with "
                                 "“Open System Settings” in the main window,\nthen click "
                                 "“Restart App”."));
    }
    EXPECT_EQ(m_capture->accessRequests, 1);
    m_scheduler.advance(29s);
    EXPECT_EQ(m_capture->contentQueries, 0);

    m_capture->permitted = true; // granted meanwhile: the watchdog's tick starts the capture
    // Completes the 30 s of the first tick. All three lifecycles restart without delay, so their
    // streams exist by the end of this same advance.
    m_scheduler.advance(1s);
    EXPECT_EQ(m_capture->streams.size(), 3u);
    EXPECT_EQ(m_capture->accessRequests, 1);
}

// A backend that says why it cannot capture is quoted, at the start and when a run fails for it.
TEST_F(CaptureLifecycleTest, TheBackendsAdviceIsTheStatusWithoutAccess)
{
    m_capture->refusal = CaptureAccess::refused(QStringLiteral("Connect with ssh -Y."));
    m_capture->permitted = false;
    m_lifecycle.start(m_display);
    EXPECT_EQ(m_lifecycle.statusText(), QStringLiteral("Connect with ssh -Y."));

    // Withdrawn while a start was under way.
    m_capture->permitted = true;
    // The service now keeps each start's completion in pendingStart, which lets the test choose
    // when and how the start ends.
    m_capture->holdStarts = true;
    m_lifecycle.reconnect();
    m_scheduler.runPending();
    // Withdrawn before the failure is delivered, because the lifecycle looks at the access when
    // the failure arrives. The status is then the backend's advice and not the error's own
    // "denied".
    m_capture->permitted = false;
    lastStream().pendingStart(CaptureResult::failed(CaptureError{"denied"}));
    EXPECT_EQ(m_lifecycle.statusText(), QStringLiteral("Connect with ssh -Y."));
}

TEST_F(CaptureLifecycleTest, ResolutionWait)
{
    // Never reached: 41 tests, settings applied 5 times, the text, and no restart until the watchdog's.
    m_capture->pixelSizes[id()] = QSize(1280, 720);
    // The wait tests the size every 250 ms, first at 0 and for the 41st time at 40 × 250 = 10000
    // ms, which is why the text is still "Preparing" at 9750 ms. The capturable displays are asked
    // for only after the size matches, so contentQueries stays 0 here.
    m_lifecycle.start(m_display);
    m_scheduler.runPending();
    EXPECT_EQ(m_lifecycle.statusText(), QStringLiteral("Preparing display…"));
    m_scheduler.advance(9750ms);
    EXPECT_EQ(m_lifecycle.statusText(), QStringLiteral("Preparing display…"));
    m_scheduler.advance(250ms);
    EXPECT_EQ(m_capture->sizeQueries, 41 + 1); // and once for the text
    EXPECT_EQ(settingsApplied(), 5u);
    EXPECT_EQ(m_lifecycle.statusText(),
              QStringLiteral("The resolution was not applied (currently 1280×720).\n"
                             "Remove the display and add it again, or try a different "
                             "resolution."));
    EXPECT_FALSE(m_lifecycle.isStarting());
    EXPECT_EQ(m_capture->contentQueries, 0);
    m_scheduler.advance(19999ms);
    EXPECT_EQ(m_capture->sizeQueries, 42);
    m_scheduler.advance(1ms); // 30 s: the watchdog's tick starts a new run
    EXPECT_GT(m_capture->sizeQueries, 42);

    // Reached after 1.1 s: applied once, at 1.0 s.
    m_lifecycle.close();
    // A baseline, as the first half has already applied settings. The clock has not moved since
    // the watchdog's run began, so the times below count from the start of that run as well.
    const std::size_t before = settingsApplied();
    m_lifecycle.start(m_display);
    m_scheduler.runPending();
    // Falls between the tests at 1000 and 1250 ms: the fifth still sees the wrong size and applies
    // the settings, the sixth finds the right one and the stream follows.
    m_scheduler.postAfter(1100ms, [this] { m_capture->pixelSizes[id()] = QSize(1920, 1080); });
    m_scheduler.advance(999ms);
    EXPECT_EQ(settingsApplied() - before, 0u);
    m_scheduler.advance(1ms); // the fifth test
    EXPECT_EQ(settingsApplied() - before, 1u);
    m_scheduler.advance(250ms);
    EXPECT_EQ(settingsApplied() - before, 1u);
    EXPECT_TRUE(m_lifecycle.hasStream());
}

TEST_F(CaptureLifecycleTest, DisplayLookup)
{
    // Found at the third lookup: after two pauses.
    int queries = 0;
    // Lookups are 250 ms apart, at 0, 250 and 500 ms, so the third one, which finds the display,
    // comes with the last millisecond of the two advances below.
    m_capture->content = [&] {
        return ScriptedCaptureService::contentWith(++queries >= 3 ? std::vector{id()}
                                                                  : std::vector<std::uint32_t>{});
    };
    m_lifecycle.start(m_display);
    m_scheduler.runPending();
    m_scheduler.advance(499ms);
    EXPECT_FALSE(m_lifecycle.hasStream());
    m_scheduler.advance(1ms);
    EXPECT_TRUE(m_lifecycle.hasStream());

    // Never found: 20 lookups, the text after the 20th pause, a restart 5 s later.
    m_lifecycle.close();
    // Reset so that the counts below belong to the new run. Its lookups fall at 0 to 4750 ms, and
    // a last pause brings the failure to 5000 ms.
    queries = 0;
    m_capture->content = [&] {
        ++queries;
        return ScriptedCaptureService::contentWith({});
    };
    m_lifecycle.start(m_display);
    m_scheduler.runPending();
    m_scheduler.advance(4999ms);
    EXPECT_EQ(m_lifecycle.statusText(), QStringLiteral("Preparing display…"));
    m_scheduler.advance(1ms);
    EXPECT_EQ(queries, 20);
    EXPECT_EQ(m_lifecycle.statusText(), QStringLiteral("Display (ID %1) was not found.").arg(id()));
    EXPECT_FALSE(m_lifecycle.isStarting());
    m_scheduler.advance(4999ms);
    EXPECT_EQ(queries, 20);
    // Ten seconds after the start, well before the watchdog's 30, so this lookup comes from the
    // restart the failure itself scheduled.
    m_scheduler.advance(1ms);
    EXPECT_EQ(queries, 21);
}

TEST_F(CaptureLifecycleTest, FailuresRestartOnlyWhileCaptureIsPermitted)
{
    struct Case {
        const char* what;
        // Run after the working defaults are set, so that it overrides just the part that is to
        // fail.
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"content query fails",
         [this] { m_capture->content = [] { return std::optional<CapturableContent>(); }; }},
        {"listener refused", [this] { m_capture->addListenerError = CaptureError{"no"}; }},
        {"start fails", [this] { m_capture->startError = CaptureError{"no"}; }},
    };
    for (const Case& c : cases) {
        test::ManualScheduler scheduler;
        ScriptedCaptureService service(scheduler);
        test::FakeWakeNotifier wake;
        CaptureContext context{scheduler, service, wake};
        // The arrangements reach the service through m_capture, so it must point to this case's
        // state before arrange() is called. The fixture's own state is put back after the loop.
        m_capture = service.state();
        m_capture->pixelSizes[id()] = QSize(1920, 1080);
        m_capture->content = [this] { return ScriptedCaptureService::contentWith({id()}); };
        c.arrange();
        CaptureLifecycle lifecycle(context);
        lifecycle.start(m_display);
        scheduler.runPending();
        EXPECT_EQ(lifecycle.statusText(), QStringLiteral("Reconnecting…")) << c.what;
        EXPECT_FALSE(lifecycle.isStarting()) << c.what;
        // All three failures come at or after the content query, so each run makes exactly one
        // query, and one more means one new run.
        const int queries = m_capture->contentQueries;
        scheduler.advance(4999ms);
        EXPECT_EQ(m_capture->contentQueries, queries) << c.what;
        scheduler.advance(1ms);
        EXPECT_EQ(m_capture->contentQueries, queries + 1) << c.what; // restarted after 5 s
    }

    // Permission withdrawn while the start was under way: the text, and nothing scheduled.
    m_capture = m_service.state();
    m_capture->holdStarts = true;
    m_lifecycle.start(m_display);
    m_scheduler.runPending();
    // The order matters: had the access still been there when the failure arrived, the lifecycle
    // would show "Reconnecting…" and schedule a restart.
    m_capture->permitted = false;
    lastStream().pendingStart(CaptureResult::failed(CaptureError{"denied"}));
    EXPECT_EQ(
        m_lifecycle.statusText(),
        QStringLiteral("Unable to capture the screen.\nAllow Lumbra to record the screen in your desktop's "
                       "privacy settings,\nthen restart the app."));
    EXPECT_FALSE(m_lifecycle.isStarting());
    // One second short of the watchdog's first tick, so a second stream could only come from a
    // restart scheduled by the failure.
    m_scheduler.advance(29s);
    EXPECT_EQ(m_capture->streams.size(), 1u);
}

TEST_F(CaptureLifecycleTest, ClosingDuringTheStartStopsTheNewStream)
{
    m_capture->holdStarts = true;
    m_lifecycle.start(m_display);
    m_scheduler.runPending();
    // Closing cannot call back a start the service is already working on, so the run stays under
    // way until its completion comes.
    m_lifecycle.close();
    EXPECT_TRUE(m_lifecycle.isStarting());
    // The start succeeds after all, for a lifecycle that is closed. The stream has to be stopped
    // at that point, or it would go on capturing with nobody to end it.
    lastStream().pendingStart(CaptureResult::done({}));
    EXPECT_TRUE(lastStream().stopped);
    // The stop completes on a turn of the queue. Until then the stream is kept, and only
    // afterwards is the run over.
    m_scheduler.runPending();
    EXPECT_FALSE(m_lifecycle.isStarting());
    EXPECT_FALSE(m_lifecycle.hasStream());
    EXPECT_FALSE(lastStream().alive); // let go once stopped
    EXPECT_FALSE(m_lifecycle.hasWatchdog());
    EXPECT_EQ(observers(), 0);
}

// Qt may keep a step's completion unrun until the program's very end, past the displays' release:
// a lifecycle that goes holds its display no longer, whichever step its run was at.
TEST_F(CaptureLifecycleTest, ALifecycleThatGoesMidRunLetsItsDisplayGo)
{
    using State = ScriptedCaptureService::State;
    // Each case halts a run at a different step, by a size that never matches, a completion held
    // back, or a queue that is not turned.
    struct Case {
        const char* step;
        std::function<void(State&, std::uint32_t)> arrange;
        bool runQueue; ///< turn the queue once after the start
    };
    const Case cases[] = {
        {"its first step posted", [](State&, std::uint32_t) {}, false},
        {"waiting for the display's size",
         [](State& capture, std::uint32_t id) { capture.pixelSizes[id] = QSize(1280, 720); }, true},
        {"asking for the capturable displays",
         [](State& capture, std::uint32_t) { capture.holdContent = true; }, true},
        {"pausing between lookups",
         [](State& capture, std::uint32_t) {
             capture.content = [] { return ScriptedCaptureService::contentWith({}); };
         },
         true},
        {"its stream starting", [](State& capture, std::uint32_t) { capture.holdStarts = true; }, true},
    };
    for (const Case& c : cases) {
        test::ManualScheduler scheduler;
        ScriptedCaptureService service(scheduler);
        CaptureContext context{scheduler, service, m_wake};
        State& capture = *service.state();
        // A display of the case's own, separate from the fixture's, so that its release can be
        // watched.
        std::shared_ptr<VirtualDisplay> display = makeDisplay(60);
        const std::uint32_t id = display->displayID();
        capture.pixelSizes[id] = QSize(1920, 1080);
        capture.content = [id] { return ScriptedCaptureService::contentWith({id}); };
        c.arrange(capture, id);
        auto lifecycle = std::make_unique<CaptureLifecycle>(context);
        lifecycle->start(display);
        if (c.runQueue)
            scheduler.runPending();
        ASSERT_TRUE(lifecycle->isStarting()) << c.step;

        const std::weak_ptr<VirtualDisplay> held = display;
        // The test gives up its own reference first, so that after the next line only something
        // left behind by the run could keep the display. The scheduler still holds the unrun steps
        // at that moment, and they must not own it.
        display.reset();
        lifecycle.reset();
        EXPECT_TRUE(held.expired()) << c.step;
        EXPECT_EQ(m_displays.state()->live, std::vector<std::uint32_t>{this->id()}) << c.step;

        // What was left unrun finds nothing to do.
        const int queries = capture.contentQueries;
        // Delivers the held completions after the lifecycle is gone. They must neither touch it
        // nor carry the run on: no further query, and a stream whose start succeeds now must not
        // stay live.
        if (capture.pendingContent)
            capture.pendingContent(ScriptedCaptureService::contentWith({id}));
        for (const auto& stream : capture.streams) {
            if (stream->pendingStart)
                stream->pendingStart(CaptureResult::done({}));
        }
        scheduler.advance(10s);
        EXPECT_EQ(capture.contentQueries, queries) << c.step;
        EXPECT_EQ(capture.liveStreams(), 0) << c.step;
    }
}

TEST_F(CaptureLifecycleTest, OnlyTheLatestRestartRuns)
{
    m_capture->permitted = false; // starts do nothing but show the text: easy to count
    m_lifecycle.start(m_display);
    int starts = 0;
    // Connected after the first start(), so that one is not counted. A restart shows the same text
    // again and the signal still comes, which the counting relies on.
    QObject::connect(&m_lifecycle, &CaptureLifecycle::statusChanged, [&] { ++starts; });
    m_lifecycle.scheduleRestart(5s);
    m_scheduler.advance(1s);
    // Replaces the restart due at 5 s by one due at 1 + 2 = 3 s. The later advance of 10 s passes
    // the 5 s mark to prove the first is gone, and stays short of the watchdog's tick at 30 s.
    m_lifecycle.scheduleRestart(2s);
    m_scheduler.advance(1999ms);
    EXPECT_EQ(starts, 0);
    m_scheduler.advance(1ms);
    EXPECT_EQ(starts, 1);
    m_scheduler.advance(10s);
    EXPECT_EQ(starts, 1);

    m_lifecycle.scheduleRestart(1s);
    m_lifecycle.close();
    // close() drops the pending restart, and one scheduled afterwards is ignored. The 60 s would
    // also cover two ticks of a watchdog that had been left running.
    m_lifecycle.scheduleRestart(1s);
    m_scheduler.advance(60s);
    EXPECT_EQ(starts, 1);

    // A restart does nothing once the display is gone.
    m_lifecycle.start(m_display);
    starts = 0;
    m_lifecycle.scheduleRestart(1s);
    // The lifecycle does not keep its display alive between runs, so this ends the display while a
    // restart is pending.
    m_display.reset();
    m_scheduler.advance(1s);
    EXPECT_EQ(starts, 0);
}

TEST_F(CaptureLifecycleTest, StoppedStreamReconnectsAfterTwoSeconds)
{
    streaming();
    // Held separately, because back() is the new stream once the restart has happened.
    const auto dead = m_capture->streams.back();
    dead->stopWithError(CaptureError{"gone"});
    EXPECT_TRUE(m_lifecycle.isStatusVisible() == false); // not before the hop to the main thread
    // Stands in for the event loop: it delivers the stop notice that was posted to the main
    // thread. The two seconds until the restart count from here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_lifecycle.statusText(), QStringLiteral("Reconnecting…"));
    EXPECT_TRUE(m_lifecycle.hasStream()); // the dead stream stays until the restart
    m_scheduler.advance(1999ms);
    EXPECT_EQ(m_capture->streams.size(), 1u);
    m_scheduler.advance(1ms);
    EXPECT_TRUE(dead->stopped);
    ASSERT_EQ(m_capture->streams.size(), 2u);
    EXPECT_TRUE(m_lifecycle.hasStream());
    EXPECT_EQ(m_capture->liveStreams(), 1);
}

TEST_F(CaptureLifecycleTest, WatchdogRestartsAStalledStreamAfterMoreThan120Seconds)
{
    // The tick at 150 s compares the time since the last sign with 120 s. A sign at 30000 ms
    // leaves exactly 120000 ms, which is not more, so the stream stays; one at 29500 ms leaves
    // 120500 ms and it is replaced. At the tick before, at 120 s, both gaps are near 90 s and
    // nothing happens.
    for (const auto& [lastSign, restarted] : {std::pair{30000ms, false}, std::pair{29500ms, true}}) {
        test::ManualScheduler scheduler;
        ScriptedCaptureService service(scheduler);
        service.state()->pixelSizes[id()] = QSize(1920, 1080);
        service.state()->content = [this] { return ScriptedCaptureService::contentWith({id()}); };
        test::FakeWakeNotifier wake;
        CaptureContext context{scheduler, service, wake};
        CaptureLifecycle lifecycle(context);
        lifecycle.start(m_display);
        scheduler.runPending();
        scheduler.advance(lastSign);
        service.state()->streams.back()->deliver(idleFrame());
        scheduler.advance(150000ms - lastSign); // the tick at 150 s
        EXPECT_EQ(service.state()->streams.size(), restarted ? 2u : 1u) << lastSign.count();
    }
}

TEST_F(CaptureLifecycleTest, WatchdogTicks)
{
    // No stream: restarted at every tick. A tick during a run does nothing.
    m_capture->pixelSizes[id()] = QSize(800, 600);
    m_lifecycle.start(m_display);
    m_scheduler.runPending();
    // The run gives up after its 10 s, so the next tick finds neither a run nor a stream and
    // starts one.
    m_scheduler.advance(10s); // the resolution text, no stream
    const int before = m_capture->sizeQueries;
    m_scheduler.advance(20s);
    EXPECT_GT(m_capture->sizeQueries, before);
    EXPECT_TRUE(m_lifecycle.isStarting()); // the tick at 30 s began a run
    const int during = m_capture->sizeQueries;
    m_scheduler.advance(30s); // the tick at 60 s: the run of 30 s had ended at 40 s
    EXPECT_GT(m_capture->sizeQueries, during);

    // After the close steps nothing ticks.
    m_lifecycle.close();
    // The tick at 60 s began a run that lasts until 70 s, and 11 s reach past its end. The 300 s
    // after that would hold ten more ticks.
    m_scheduler.advance(11s); // the run under way is not cancelled: it ends by itself
    EXPECT_FALSE(m_lifecycle.isStarting());
    const int closed = m_capture->sizeQueries;
    m_scheduler.advance(300s);
    EXPECT_EQ(m_capture->sizeQueries, closed);
}

TEST_F(CaptureLifecycleTest, WakesRestartTwoSecondsAfterTheLast)
{
    streaming();
    EXPECT_EQ(observers(), 3);
    // The wakes come at 0, 0.5 and 1.0 s, and each replaces the restart the one before it had
    // scheduled. What is left is a single restart at 1.0 + 2 = 3.0 s, so a burst of events costs
    // one new stream instead of three.
    m_wake.fire(WakeEvent::ResumedFromSleep);
    m_scheduler.advance(500ms);
    m_wake.fire(WakeEvent::ScreenSaverEnded);
    m_scheduler.advance(500ms);
    m_wake.fire(WakeEvent::SessionActivated);
    m_scheduler.advance(1999ms);
    EXPECT_EQ(m_capture->streams.size(), 1u);
    m_scheduler.advance(1ms);
    EXPECT_EQ(m_capture->streams.size(), 2u);
    EXPECT_EQ(observers(), 3); // restarts install nothing twice

    // A pending 5 s restart is replaced by a wake's 2 s one and by a tick's 0 s one.
    m_lifecycle.scheduleRestart(5s);
    m_wake.fire(WakeEvent::ResumedFromSleep);
    m_scheduler.advance(2s);
    EXPECT_EQ(m_capture->streams.size(), 3u);
    m_scheduler.advance(3s);
    EXPECT_EQ(m_capture->streams.size(), 3u);

    m_lifecycle.close();
    // Fired with no observer left, so even a wake after the close must not bring the stream back.
    m_wake.fire(WakeEvent::ResumedFromSleep);
    m_scheduler.advance(10s);
    EXPECT_EQ(m_capture->streams.size(), 3u);
    EXPECT_EQ(observers(), 0);
}

TEST_F(CaptureLifecycleTest, ReconnectDropsThePendingRestartAndStartsAtOnce)
{
    streaming();
    m_lifecycle.scheduleRestart(5s);
    m_lifecycle.reconnect();
    m_scheduler.runPending();
    EXPECT_EQ(m_capture->streams.size(), 2u);
    // Reaches the moment the dropped restart was due; a third stream would mean it had survived.
    m_scheduler.advance(5s);
    EXPECT_EQ(m_capture->streams.size(), 2u);
    EXPECT_EQ(m_capture->liveStreams(), 1);
}
