// The screen copy's handling of what a compositor may send, against a fake compositor in this
// process that answers only when the test lets it.
#include "FakeCompositor.h"
#include "ManualScheduler.h"
#include "RecordingFrameSink.h"

#include "platform/wlr/ScreencopyLoop.h"
#include "platform/wlr/WlrCaptureService.h"
#include "platform/wlr/WlrOutputDirectory.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

using namespace std::chrono_literals;
using test::FakeCompositor;
using test::RecordingFrameSink;

// Without alpha bits, to be compared with the corner pixels that the recording sink reports.
constexpr QRgb red = 0xFF0000, blue = 0x0000FF, green = 0x00FF00;
const QString outputName = QStringLiteral("FAKE-1");

// Red above, blue below: a picture whose rows tell up from down.
QImage redOverBlue()
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(blue);
    // Rows 0 to 23 become red and rows 24 to 47 stay blue, so a flipped copy swaps the two left
    // corners that the tests look at.
    for (int y = 0; y < picture.height() / 2; ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, red);
    return picture;
}

// The fake compositor answers only inside dispatch(). A test that waits for the loop must
// therefore do it through serveUntil() or serveFor(); a plain sleep would bring no progress.
class WlrScreencopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        // A Wayland client looks for its socket by these two variables. They are set before any
        // client starts, so the loop reaches the fake in this test's own directory and not the
        // compositor of a session the tests may run in.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qputenv("WAYLAND_DISPLAY", "fake-0");
        m_fake = std::make_unique<FakeCompositor>(QStringLiteral("fake-0"), outputName, redOverBlue());
    }

    /// Serves the compositor and the main loop until \a done, for at most five seconds.
    bool serveUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        // The condition is tested before serving, so one that already holds returns true without
        // giving the compositor a turn.
        while (!done()) {
            if (timer.elapsed() > 5000)
                return false;
            m_compositor().dispatch();
            QCoreApplication::processEvents();
        }
        return true;
    }
    // For showing that something does not happen: the whole span is served, with no early end.
    void serveFor(std::chrono::milliseconds span)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < span.count()) {
            m_compositor().dispatch();
            QCoreApplication::processEvents();
        }
    }

    std::unique_ptr<ScreencopyLoop> startLoop()
    {
        ScreencopyLoop::Settings settings;
        settings.outputName = outputName;
        settings.interval = 1ms;
        return std::make_unique<ScreencopyLoop>(settings, m_sink, [this](Result<Done> outcome) {
            // The lock lets the outcome be reported from another thread than the one that calls
            // started().
            const std::lock_guard lock(m_startLock);
            m_started = outcome ? QString() : outcome.reason();
        });
    }
    std::optional<QString> started()
    {
        const std::lock_guard lock(m_startLock);
        return m_started;
    }

    // Order matters here: members are destroyed from the last to the first, so the fake goes
    // before the directory that holds its socket. A test's loop is a local and ends before all of
    // them.
    int m_argc = 0;
    QCoreApplication m_app{m_argc, nullptr};
    QTemporaryDir m_runtime;
    std::unique_ptr<FakeCompositor> m_fake;
    FakeCompositor& m_compositor() { return *m_fake; }
    std::shared_ptr<RecordingFrameSink> m_sink = std::make_shared<RecordingFrameSink>();
    std::mutex m_startLock;
    std::optional<QString> m_started; ///< empty once started well, else why not
};

// One way the compositor may lay out its copy: the wl_shm format code for the channels, and
// whether the bottom row comes first.
struct Layout {
    const char* name;
    std::uint32_t format;
    bool upsideDown;
};

// GoogleTest finds this by the argument's type and names the layout in its messages; otherwise it
// would print the raw bytes.
void PrintTo(const Layout& layout, std::ostream* os)
{
    *os << layout.name;
}

class WlrScreencopyLayoutTest : public WlrScreencopyTest, public ::testing::WithParamInterface<Layout> {};

// Whatever order of channels and rows the compositor copies in, the sink gets BGRx top row first,
// also when the same picture is handed over again, and damage in the picture's own rows.
TEST_P(WlrScreencopyLayoutTest, PicturesReachTheSinkTopRowFirstInTheScalersByteOrder)
{
    // Set before the loop starts, so that the first picture already comes in this layout.
    m_compositor().offer(GetParam().format);
    m_compositor().setUpsideDown(GetParam().upsideDown);
    const auto loop = startLoop();
    ASSERT_TRUE(serveUntil([&] { return !m_sink->frames().empty(); })) << m_sink->failure().toStdString();
    RecordingFrameSink::Frame first = m_sink->frames().front();
    EXPECT_EQ(first.size, QSize(64, 48));
    EXPECT_FALSE(first.damageKnown);
    EXPECT_EQ(first.topLeft, red);
    EXPECT_EQ(first.bottomLeft, blue);

    // Nothing was painted, so the second frame can come only from this request. It shows that the
    // rows are not flipped once more when a picture is reused.
    loop->feedAgain();
    ASSERT_TRUE(serveUntil([&] { return m_sink->frames().size() == 2; }));
    EXPECT_EQ(m_sink->frames()[1].topLeft, red);
    EXPECT_EQ(m_sink->frames()[1].bottomLeft, blue);

    // Rows 40 to 47 at the left edge: the bottom left pixel turns green and the top left stays
    // red. The place also tells the row order of the damage, since left in upside-down rows it
    // would begin at 48 - 40 - 8 = 0 instead of 40.
    const QRect corner(0, 40, 8, 8);
    m_compositor().paint(corner, green);
    ASSERT_TRUE(serveUntil([&] { return m_sink->frames().size() == 3; }));
    const RecordingFrameSink::Frame changed = m_sink->frames()[2];
    EXPECT_TRUE(changed.damageKnown);
    EXPECT_EQ(changed.damage, QRegion(corner));
    EXPECT_EQ(changed.topLeft, red);
    EXPECT_EQ(changed.bottomLeft, green);
    EXPECT_TRUE(m_sink->failure().isEmpty()) << m_sink->failure().toStdString();
}

// The names become part of the test names, so they must differ from each other and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WlrScreencopyLayoutTest,
    ::testing::Values(Layout{"XRGB", 1 /* WL_SHM_FORMAT_XRGB8888 */, false}, Layout{"ARGB", 0, false},
                      Layout{"XBGR", 0x34324258, false}, Layout{"ABGR", 0x34324241, false},
                      Layout{"XRGBUpsideDown", 1, true}, Layout{"XBGRUpsideDown", 0x34324258, true}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

TEST_F(WlrScreencopyTest, AStillOutputIsCopiedOnceHoweverShortTheInterval)
{
    const auto loop = startLoop();
    ASSERT_TRUE(serveUntil([&] { return !m_sink->frames().empty(); }));
    // With an interval of 1 ms, a loop that copied on a timer would have asked many times in this
    // span.
    serveFor(200ms);
    EXPECT_EQ(m_sink->frames().size(), 1u);
    EXPECT_EQ(m_compositor().copiesAsked(), 2) << "the first copy, and the one waiting for a change";
}

TEST_F(WlrScreencopyTest, ACopyThatFailsOnceIsAskedAgainAndThreeInARowStopInWords)
{
    // Set before the start, so the very first copy fails and the picture awaited below has to come
    // from a repeated one.
    m_compositor().failCopies(1);
    const auto loop = startLoop();
    ASSERT_TRUE(serveUntil([&] { return !m_sink->frames().empty(); })) << m_sink->failure().toStdString();
    EXPECT_TRUE(m_sink->failure().isEmpty());

    m_compositor().failCopies(3);
    // The next copy may already be waiting for a change, and this gives it one, so that the
    // failures can happen.
    m_compositor().paint(QRect(0, 0, 4, 4), green);
    ASSERT_TRUE(serveUntil([&] { return !m_sink->failure().isEmpty(); }));
    EXPECT_EQ(m_sink->failure().toStdString(), "The compositor does not copy the output FAKE-1");
    // The green corner never reached the sink: the only frame is the one from before the failures.
    EXPECT_EQ(m_sink->frames().size(), 1u);
}

// A way to offer pictures that cannot be used, as a step applied to the fake, with the full
// message expected for it.
struct Unreadable {
    const char* name;
    std::function<void(FakeCompositor&)> offer;
    const char* why;
};

void PrintTo(const Unreadable& offer, std::ostream* os)
{
    *os << offer.name;
}

class WlrScreencopyUnreadableTest : public WlrScreencopyTest,
                                    public ::testing::WithParamInterface<Unreadable> {};

TEST_P(WlrScreencopyUnreadableTest, PicturesThisProgramCannotReadStopTheCopyingInWords)
{
    // The offer is changed before the loop exists, so no readable picture can slip through before
    // the failure.
    GetParam().offer(m_compositor());
    const auto loop = startLoop();
    ASSERT_TRUE(serveUntil([&] { return !m_sink->failure().isEmpty(); }));
    EXPECT_EQ(m_sink->failure().toStdString(), GetParam().why);
    EXPECT_TRUE(m_sink->frames().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Offers, WlrScreencopyUnreadableTest,
    ::testing::Values(
        Unreadable{
            "GpuMemoryOnly", [](FakeCompositor& c) { c.offerNoSharedMemory(); },
            "The compositor offers the pictures of FAKE-1 only in GPU memory (DMA-BUF), which this program "
            "cannot read"},
        Unreadable{"SixteenBits", [](FakeCompositor& c) { c.offer(0x36314752 /* RGB565 */); },
                   "The compositor offers the pictures of FAKE-1 in a format this program cannot read "
                   "(wl_shm format "
                   "0x36314752)"}),
    [](const ::testing::TestParamInfo<Unreadable>& info) { return std::string(info.param.name); });

TEST_F(WlrScreencopyTest, StoppingWhileTheCompositorDoesNotAnswerEndsTheWait)
{
    // The compositor is never served: the loop waits for its first answer.
    auto loop = startLoop();
    QCoreApplication::processEvents();
    // Destroying the loop has to end its wait without any answer. The outcome is checked straight
    // afterwards, with no serving in between, so it must have been reported by the time the
    // destructor returns.
    loop.reset();
    ASSERT_TRUE(started().has_value());
    EXPECT_EQ(started()->toStdString(), "Stopped while waiting for the compositor");
}

// Knows display 1 alone, under the fake's output name and with the 64×48 size of its picture.
class NamedOutput final : public WlrOutputDirectory {
public:
    std::vector<std::uint32_t> liveDisplays() override { return {1}; }
    QString outputNameOf(std::uint32_t id) override { return id == 1 ? outputName : QString(); }
    QSize pixelSize(std::uint32_t id) override { return id == 1 ? QSize(64, 48) : QSize(); }
};

// Keeps statuses and stop messages but no pictures, as its tests only count what came.
class Listener final : public FrameListener, public StreamStopListener {
public:
    std::vector<FrameStatus> statuses;
    std::vector<QString> stops;
    void frameArrived(const CapturedFrame& frame, MediaKind) override { statuses.push_back(frame.status); }
    void streamStopped(const CaptureError& error) override { stops.push_back(error.message); }
    long count(FrameStatus status) const { return std::count(statuses.begin(), statuses.end(), status); }
};

TEST_F(WlrScreencopyTest, AStreamStoppedBeforeItStartedStillCompletesItsStartWithTheReason)
{
    WlrCaptureService capture(std::make_shared<NamedOutput>());
    auto listener = std::make_shared<Listener>();
    const std::unique_ptr<CaptureStream> stream = capture.makeStream({1, {}}, {}, listener);
    std::optional<CaptureResult> outcome;
    stream->start([&](CaptureResult result) { outcome = std::move(result); });
    bool stopped = false;
    // Follows the start directly, before the fake has had a turn to answer, so the stop overtakes
    // the start.
    stream->stop([&] { stopped = true; });
    // Both callbacks are required: a start that is cut short may not leave its caller waiting.
    ASSERT_TRUE(serveUntil([&] { return outcome.has_value() && stopped; }));
    ASSERT_FALSE(*outcome);
    EXPECT_EQ(outcome->reason().message.toStdString(), "The capture was stopped");
    // A stop that the caller asked for is not reported to the stop listener.
    EXPECT_TRUE(listener->stops.empty());
}

TEST_F(WlrScreencopyTest, AStillOutputGivesOnePictureThenAnIdleNoticeEachSecond)
{
    // Time in the stream moves only by advance(), so three seconds of ticks need no real waiting.
    auto scheduler = std::make_shared<test::ManualScheduler>();
    WlrCaptureService capture(std::make_shared<NamedOutput>(), scheduler);
    auto listener = std::make_shared<Listener>();
    const std::unique_ptr<CaptureStream> stream = capture.makeStream({1, {}}, {}, listener);
    stream->addFrameListener(listener, MediaKind::Video);
    std::optional<CaptureResult> outcome;
    stream->start([&](CaptureResult result) { outcome = std::move(result); });
    ASSERT_TRUE(serveUntil([&] { return listener->count(FrameStatus::Complete) == 1; }));
    ASSERT_TRUE(outcome && *outcome);
    for (int second = 1; second <= 3; ++second) {
        scheduler->advance(1000ms);
        // Gives the work set off by the tick real time to finish before the next second begins.
        serveFor(20ms);
    }
    // The first second's tick still saw the picture; the two after it found nothing new.
    EXPECT_EQ(listener->count(FrameStatus::Complete), 1);
    EXPECT_EQ(listener->count(FrameStatus::Idle), 2);
    stream->stop([] {});
}

} // namespace
} // namespace lumbra
