/*
 * Drives the GNOME capture service from end to end with a fake display directory, fake PipeWire
 * streams and a virtual clock. A test starts a stream, pushes pictures into the display's fake
 * source, lets posts and timers run through settle or wait, and then reads what the recording
 * output heard. Since time moves only when a test moves it, pacing, idle notices and the loss of a
 * display can be checked to the millisecond. The fake source keeps just a weak reference to its
 * sink, so a destroyed capture stream drops out by itself.
 */
#include "platform/gnome/GnomeCaptureService.h"
#include "platform/gnome/GnomeCaptureStream.h"
#include "platform/gnome/GnomeDisplayDirectory.h"
#include "platform/pipewire/PipeWireStream.h"

#include "ManualScheduler.h"

#include <map>
#include <optional>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

using namespace lumbra;
using namespace std::chrono_literals;

namespace {

/// A display's stream as the test drives it: each push is one frame from PipeWire's thread.
class FakePipeWireStream final : public PipeWireStream {
public:
    Result<Done> renegotiate(const Format&, std::chrono::milliseconds) override
    {
        return Result<Done>::failed(QStringLiteral("not taken"));
    }
    Format format() const override { return {}; }
    void setOnFailure(std::function<void(const QString&)>) override {}
    // Pushes nothing itself, but notes that the new sink is owed the latest picture. A test pays
    // that debt with catchUp, at the moment it chooses.
    void setSink(std::weak_ptr<PipeWireFrameSink> sink) override
    {
        m_sink = std::move(sink);
        m_owesLatest = true;
    }

    std::shared_ptr<PipeWireFrameSink> sink() const { return m_sink.lock(); }

    /// What the real stream does on its thread after a sink is set: the latest picture again.
    void catchUp()
    {
        // The exchange settles the debt even when there is no picture yet, so a second catchUp
        // without a new setSink does nothing.
        if (std::exchange(m_owesLatest, false) && !m_latest.isNull())
            push(m_latest);
    }

    /// \a picture as the next frame; without \a damage the producer says nothing of what changed.
    void push(const QImage& picture, std::optional<std::vector<QRect>> damage = std::nullopt)
    {
        // Keeping the image lets catchUp push it again later. The frame below points straight into
        // the picture's pixels and owns none of them, so a sink has to take what it needs during
        // the call.
        m_latest = picture;
        m_owesLatest = false;
        PipeWireFrame frame;
        frame.pixels = picture.constBits();
        frame.stride = int(picture.bytesPerLine());
        frame.size = picture.size();
        // No damage and empty damage differ: nullopt means the producer does not know what
        // changed, while an empty list says that nothing did.
        frame.damageKnown = damage.has_value();
        if (damage)
            frame.damage = *damage;
        // Locking the weak reference keeps the sink alive for the whole call, even if the stream
        // that owns it is destroyed on another thread meanwhile.
        if (const std::shared_ptr<PipeWireFrameSink> target = sink())
            target->frameArrived(frame);
    }
    void fail(const QString& why) const
    {
        if (const std::shared_ptr<PipeWireFrameSink> target = sink())
            target->streamFailed(why);
    }

private:
    std::weak_ptr<PipeWireFrameSink> m_sink;
    bool m_owesLatest = false;
    QImage m_latest;
};

// Displays as the tests set them up. An unknown id gives an empty answer in each lookup and never
// an error, which is how a display that has gone looks to the capture code.
class FakeDirectory final : public GnomeDisplayDirectory {
public:
    struct Display {
        std::shared_ptr<FakePipeWireStream> stream = std::make_shared<FakePipeWireStream>();
        QSize size;
        std::optional<QPoint> origin = QPoint(0, 0); ///< at the layout's corner unless a test moves it
    };
    // Ordered by id, so liveDisplays lists the ids in ascending order whatever the order they were
    // added in.
    std::map<std::uint32_t, Display> displays;

    std::vector<std::uint32_t> liveDisplays() override
    {
        std::vector<std::uint32_t> ids;
        for (const auto& [id, display] : displays)
            ids.push_back(id);
        return ids;
    }
    std::weak_ptr<PipeWireStream> streamOf(std::uint32_t id) override
    {
        const auto found = displays.find(id);
        return found == displays.end() ? std::weak_ptr<PipeWireStream>() : found->second.stream;
    }
    QSize pixelSize(std::uint32_t id) override
    {
        const auto found = displays.find(id);
        return found == displays.end() ? QSize() : found->second.size;
    }
    std::optional<QPoint> originOf(std::uint32_t id) override
    {
        const auto found = displays.find(id);
        return found == displays.end() ? std::nullopt : found->second.origin;
    }
};

// What one frame looked like at the moment it arrived. The size and the corner colours are copied
// out, so a test can judge a picture after its surface has been let go.
struct Received {
    FrameStatus status;
    FrameSurfacePtr surface; ///< let go when the output does not keep pictures
    QSize size;
    QRgb topLeft = 0;
    QRgb bottomRight = 0;
    Scheduler::Clock::time_point at;
    bool onMainThread = false;
};

class RecordingOutput final : public FrameListener, public StreamStopListener {
public:
    explicit RecordingOutput(const Scheduler& clock) : m_clock(clock) {}

    std::vector<Received> received;
    std::vector<QString> stops;
    bool keepsPictures = false;

    void frameArrived(const CapturedFrame& frame, MediaKind) override
    {
        Received r;
        r.status = frame.status;
        r.at = m_clock.now();
        // Compares the calling thread with the one the application object lives in, which is the
        // test's own thread.
        r.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        if (frame.surface) {
            const QImage& image = frame.surface->image();
            r.size = image.size();
            r.topLeft = image.pixel(0, 0);
            r.bottomRight = image.pixel(image.width() - 1, image.height() - 1);
            // Holding the surface keeps the stream from drawing in it again. By default it is let
            // go here, so that pictures return to the stream for the next frames.
            if (keepsPictures)
                r.surface = frame.surface;
        }
        received.push_back(std::move(r));
    }
    void streamStopped(const CaptureError& error) override { stops.push_back(error.message); }

    // The complete frames without the idle notices. The results are copies, so with keepsPictures
    // set they hold the surfaces as well, for as long as the returned vector lives.
    std::vector<Received> pictures() const
    {
        std::vector<Received> complete;
        for (const Received& r : received) {
            if (r.status == FrameStatus::Complete)
                complete.push_back(r);
        }
        return complete;
    }

private:
    const Scheduler& m_clock;
};

// The colours are opaque; the producer's fourth byte is whatever it left there.
QImage solid(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour & 0x00FFFFFFu);
    return image;
}

// Left half \a left, right half \a right.
QImage halves(QSize size, QRgb left, QRgb right)
{
    QImage image = solid(size, left);
    const QImage half = solid(QSize(size.width() / 2, size.height()), right);
    // Four bytes a pixel, with the right half set against the right edge. For an odd width the
    // middle column stays left: at width 5 the half is 2 wide and starts at column 3.
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y) + (size.width() - half.width()) * 4, half.constScanLine(y),
                    std::size_t(half.width()) * 4);
    return image;
}

constexpr QRgb red = 0xFFFF0000u;
constexpr QRgb blue = 0xFF0000FFu;
constexpr QRgb green = 0xFF00FF00u;
constexpr QRgb white = 0xFFFFFFFFu;
constexpr std::uint32_t displayID = 7;
const QSize displaySize(320, 180);

class GnomeCaptureTest : public ::testing::Test {
protected:
    int argc = 0;
    QCoreApplication m_app{argc, nullptr};
    // The order of these members matters: the service is built from the directory and the clock,
    // and the output keeps a plain reference to the clock, so the clock has to be made before
    // both.
    std::shared_ptr<test::ManualScheduler> m_clock = std::make_shared<test::ManualScheduler>();
    std::shared_ptr<FakeDirectory> m_directory = std::make_shared<FakeDirectory>();
    GnomeCaptureService m_service{m_directory, m_clock};
    std::shared_ptr<RecordingOutput> m_output = std::make_shared<RecordingOutput>(*m_clock);
    std::optional<CaptureError> m_startError;

    void SetUp() override { m_directory->displays[displayID].size = displaySize; }

    // The lookup adds a display when the id is unknown, so call this only for displays that exist;
    // after an erase it would bring the display back with a new stream and no size.
    FakePipeWireStream& source(std::uint32_t id = displayID) { return *m_directory->displays[id].stream; }

    // Starts a capture and returns once its outcome is known. The output listens both for frames
    // and for the stream's stop. A failed start still returns the stream, with the reason left in
    // m_startError; at the default rate of 50 one picture is due per 20 ms.
    std::unique_ptr<CaptureStream> start(QSize outputSize, int rate = 50, std::uint32_t id = displayID)
    {
        StreamSettings settings;
        settings.maxFrameRate = {rate, 1};
        std::unique_ptr<CaptureStream> stream = m_service.makeStream({id, {}}, settings, m_output);
        stream->setOutputSize(outputSize);
        EXPECT_TRUE(stream->addFrameListener(m_output, MediaKind::Video));
        m_startError.reset();
        bool done = false;
        stream->start([&](CaptureResult result) {
            done = true;
            m_startError = result ? std::nullopt : std::optional<CaptureError>(result.reason());
        });
        settle();
        EXPECT_TRUE(done);
        return stream;
    }

    /// Runs what the posts and the virtual clock have due now.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            m_clock->runPending();
        }
    }
    /// Moves the virtual clock on in steps of a millisecond, so posts are stamped to the millisecond.
    void wait(std::chrono::milliseconds span)
    {
        for (auto t = 0ms; t < span; t += 1ms) {
            settle();
            m_clock->advance(1ms);
        }
        settle();
    }
};

} // namespace

TEST_F(GnomeCaptureTest, FramesReachTheOutputAtTheOutputSizeWithTheirColours)
{
    struct Case {
        QSize frame;
        QSize wanted;
        QSize delivered;
    };
    // In the second case the width is the tighter limit: 1000 / 1920 of 1080 rows is 562.5, which
    // is rounded up to 563.
    const Case cases[] = {
        {{1920, 1080}, {480, 270}, {480, 270}},
        {{1920, 1080}, {1000, 1000}, {1000, 563}}, // the frame's aspect
        {{640, 360}, {4000, 4000}, {640, 360}},    // never larger than the frame
        {{640, 360}, {}, {640, 360}},              // no size: the frame's own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted.width() << "x" << c.wanted.height());
        // The one output serves all the cases, so the pictures of the case before have to go
        // first.
        m_output->received.clear();
        const std::unique_ptr<CaptureStream> stream = start(c.wanted);
        // The directory still gives the display as 320x180, so the delivered size has to follow
        // from the frame that arrives.
        source().push(halves(c.frame, red, blue));
        settle();
        const std::vector<Received> pictures = m_output->pictures();
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].size, c.delivered);
        EXPECT_EQ(pictures[0].topLeft, red);
        EXPECT_EQ(pictures[0].bottomRight, blue);
    }
}

TEST_F(GnomeCaptureTest, APictureFromPipeWiresThreadArrivesOnTheMainThread)
{
    const std::unique_ptr<CaptureStream> stream = start({160, 90});
    // The join means the sink has finished with the frame on that thread. What is left for settle
    // is the handover to the main thread.
    std::thread([&] { source().push(solid(displaySize, green)); }).join();
    settle();
    ASSERT_EQ(m_output->pictures().size(), 1u);
    EXPECT_TRUE(m_output->pictures()[0].onMainThread);
    EXPECT_EQ(m_output->pictures()[0].topLeft, green);
}

TEST_F(GnomeCaptureTest, ANewOutputSizeRedoesTheLatestPictureOfAStillDisplay)
{
    const std::unique_ptr<CaptureStream> stream = start({160, 90});
    source().push(halves(displaySize, red, blue));
    stream->setOutputSize({80, 45});
    // Replays the picture only if setOutputSize set the sink again, because the push above had
    // already paid the earlier debt.
    source().catchUp();
    wait(20ms);
    const std::vector<Received> pictures = m_output->pictures();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1].size, QSize(80, 45));
    EXPECT_EQ(pictures[1].bottomRight, blue);
}

TEST_F(GnomeCaptureTest, AFrameThatChangesNothingGivesAnIdleBufferWithoutAPicture)
{
    const std::unique_ptr<CaptureStream> stream = start({160, 90});
    const QImage picture = solid(displaySize, red);
    source().push(picture);
    // Lets one 20 ms interval pass, so the second frame is not held back by the rate.
    wait(20ms);
    source().push(picture, std::vector<QRect>{});
    settle();
    ASSERT_EQ(m_output->received.size(), 2u);
    EXPECT_EQ(m_output->received[0].status, FrameStatus::Complete);
    EXPECT_EQ(m_output->received[1].status, FrameStatus::Idle);
    // An idle notice carries no surface, so the recorded size keeps its empty default.
    EXPECT_TRUE(m_output->received[1].size.isEmpty());
}

TEST_F(GnomeCaptureTest, OnlyTheDamagedAreaIsRedone)
{
    const std::unique_ptr<CaptureStream> stream = start({160, 90});
    source().push(solid(displaySize, red));
    wait(20ms);
    // The whole picture is white now, but the producer says only the top-left corner changed.
    source().push(solid(displaySize, white), std::vector<QRect>{QRect(0, 0, 10, 10)});
    settle();
    const std::vector<Received> pictures = m_output->pictures();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1].topLeft, white);
    // The source is halved in both directions, so the 10x10 damage covers about 5x5 pixels of the
    // 160x90 picture. The far corner keeps the red of the first frame, which shows that it was not
    // drawn again.
    EXPECT_EQ(pictures[1].bottomRight, red);
}

// mutter 48 places a monitor's damage in its layout: the monitor's place comes off before scaling.
TEST_F(GnomeCaptureTest, DamagePlacedInTheLayoutIsRedoneWhereItIsInThePicture)
{
    m_directory->displays[displayID].origin = QPoint(1280, 0);
    const std::unique_ptr<CaptureStream> stream = start({160, 90});
    source().push(solid(displaySize, red));
    wait(20ms);
    // Taken as it stands, this area lies to the right of a picture 320 wide. With the origin of
    // (1280, 0) taken off, it starts at (0, 0).
    source().push(solid(displaySize, white), std::vector<QRect>{QRect(QPoint(1280, 0), QSize(10, 10))});
    settle();
    const std::vector<Received> pictures = m_output->pictures();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1].topLeft, white);
    EXPECT_EQ(pictures[1].bottomRight, red);
}

// Once the display is moved, damage read against its old place could miss what changed: the next
// picture is made whole.
TEST_F(GnomeCaptureTest, AMovedDisplaysNextPictureIsWhole)
{
    m_directory->displays[displayID].origin = QPoint(1280, 0);
    const std::unique_ptr<CaptureStream> stream = start({160, 90});
    source().push(solid(displaySize, red));
    wait(20ms);
    m_directory->displays[displayID].origin = QPoint(0, 720);
    // Gives the stream time to notice the new origin; a push right after the move could still be
    // read against the old one.
    wait(GnomeCaptureStream::idleInterval);
    source().push(solid(displaySize, white), std::vector<QRect>{QRect(QPoint(0, 720), QSize(10, 10))});
    settle();
    const std::vector<Received> pictures = m_output->pictures();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1].topLeft, white);
    // The damage covers just the top-left corner, so white down here means that the whole picture
    // was redone.
    EXPECT_EQ(pictures[1].bottomRight, white);
}

TEST_F(GnomeCaptureTest, FramesFasterThanTheIntervalAreHeldToItAndTheLastStillShows)
{
    const std::unique_ptr<CaptureStream> stream = start({160, 90}, 50);
    // A frame every 4 ms for 200 ms, each a new shade, against one picture per 20 ms.
    for (int i = 0; i < 50; ++i) {
        source().push(solid(displaySize, qRgb(i, 0, 0)));
        wait(4ms);
    }
    // The last shade is pushed at 196 ms, before its turn. The extra time lets it go out with no
    // further frame to prompt it.
    wait(40ms);
    const std::vector<Received> pictures = m_output->pictures();
    ASSERT_GE(pictures.size(), 10u);
    // One picture at 0 ms and one each 20 ms up to 200 ms make eleven; more would mean that the
    // interval was broken.
    EXPECT_LE(pictures.size(), 11u);
    for (std::size_t i = 1; i < pictures.size(); ++i)
        EXPECT_GE(pictures[i].at - pictures[i - 1].at, 20ms) << i;
    EXPECT_EQ(pictures.back().topLeft, qRgb(49, 0, 0));
}

TEST_F(GnomeCaptureTest, AProducerAtTheSameRateLosesNoFrameToJitter)
{
    const std::unique_ptr<CaptureStream> stream = start({160, 90}, 50);
    // 20 ms apart on average, alternately 3 ms late and on time.
    const std::chrono::milliseconds gaps[] = {23ms, 17ms};
    // The pushes fall at 0, 23, 40, 63 and 80 ms and so on. The one at 40 comes just 17 ms after
    // the one before; it may go out at once or wait a little, but the next must not replace it.
    for (int i = 0; i < 20; ++i) {
        source().push(solid(displaySize, qRgb(i, 0, 0)));
        wait(gaps[i % 2]);
    }
    EXPECT_EQ(m_output->pictures().size(), 20u);
}

TEST_F(GnomeCaptureTest, APictureStillHeldIsNeverWrittenOver)
{
    m_output->keepsPictures = true;
    const std::unique_ptr<CaptureStream> stream = start({160, 90});
    const QRgb shades[] = {red, green, blue};
    for (QRgb shade : shades) {
        source().push(solid(displaySize, shade));
        wait(20ms);
    }
    ASSERT_EQ(m_output->pictures().size(), 3u);

    // Every picture of the ring is held: the frame waits.
    source().push(solid(displaySize, white));
    // Five intervals pass, so it is the lack of a free picture that holds the frame back, not the
    // rate.
    wait(100ms);
    std::vector<Received> pictures = m_output->pictures();
    ASSERT_EQ(pictures.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(pictures[i].surface->image().pixel(5, 5), shades[i]) << i;

    // Once one is let go the waiting change goes out in it, with no new frame needed.
    const FrameSurface* released = m_output->received.front().surface.get();
    // These copies hold the surfaces too. Without the clear, letting go in the output alone would
    // free nothing and the frame would go on waiting.
    pictures.clear();
    m_output->received.front().surface.reset();
    wait(40ms);
    pictures = m_output->pictures();
    // The first entry has lost its surface but is still recorded as Complete, so it counts: three
    // old pictures and the new one.
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures.back().topLeft, white);
    EXPECT_EQ(pictures.back().surface.get(), released);
    EXPECT_EQ(pictures[1].surface->image().pixel(5, 5), green);
    EXPECT_EQ(pictures[2].surface->image().pixel(5, 5), blue);
}

TEST_F(GnomeCaptureTest, TheStreamFailingReachesTheDelegateAndEndsTheSignsOfLife)
{
    const std::unique_ptr<CaptureStream> stream = start({160, 90});
    // While nothing changes, an idle notice each second.
    wait(2100ms);
    // Nothing was pushed, so these are the notices at about 1000 and 2000 ms.
    EXPECT_EQ(m_output->received.size(), 2u);

    source().fail(QStringLiteral("The producer went away"));
    settle();
    EXPECT_EQ(m_output->stops, std::vector<QString>{QStringLiteral("The producer went away")});
    m_output->received.clear();
    // The same span as before, in which two more notices would have come had the stream gone on.
    wait(2100ms);
    EXPECT_TRUE(m_output->received.empty());
}

TEST_F(GnomeCaptureTest, ADisplayThatIsGoneFailsTheStartInWords)
{
    // No display 99 was set up. The stream can still be made and given a listener; the failure
    // comes from start, through its callback.
    const std::unique_ptr<CaptureStream> stream = start({160, 90}, 50, 99);
    ASSERT_TRUE(m_startError);
    EXPECT_EQ(m_startError->message, QStringLiteral("Display 99 is gone"));
}

TEST_F(GnomeCaptureTest, ADisplayThatGoesWhileCapturedStopsTheStream)
{
    const std::unique_ptr<CaptureStream> stream = start({160, 90});
    ASSERT_FALSE(m_startError);
    // The source reports no failure here, so the stream has to find out by itself that its display
    // has left the directory, within the 1100 ms waited below.
    m_directory->displays.erase(displayID);
    wait(1100ms);
    EXPECT_EQ(m_output->stops, std::vector<QString>{QStringLiteral("Display 7 is gone")});
}

TEST_F(GnomeCaptureTest, DestroyingTheStreamWithAPictureInFlightDeliversNothing)
{
    std::unique_ptr<CaptureStream> stream = start({160, 90});
    source().push(solid(displaySize, red));
    source().fail(QStringLiteral("late"));
    // Nothing has been settled since the push and the failure, so whatever they posted is still
    // queued when the stream goes.
    stream.reset();
    // The source's reference is weak, so an empty result also shows that nothing queued keeps the
    // sink alive.
    EXPECT_FALSE(source().sink());
    settle();
    EXPECT_TRUE(m_output->received.empty());
    EXPECT_TRUE(m_output->stops.empty());
}

TEST_F(GnomeCaptureTest, StoppingDetachesOnlyItsOwnSink)
{
    const std::unique_ptr<CaptureStream> older = start({160, 90});
    // Both streams capture the same display, whose source has room for one sink, so this start
    // takes the older one's place.
    const std::unique_ptr<CaptureStream> newer = start({160, 90});
    const std::shared_ptr<PipeWireFrameSink> newerSink = source().sink();

    // A new size must not make the older stream take the source back from the newer one.
    older->setOutputSize({80, 45});
    EXPECT_EQ(source().sink(), newerSink);
    older->stop([] {});
    EXPECT_EQ(source().sink(), newerSink);
    newer->stop([] {});
    EXPECT_FALSE(source().sink());
}

TEST_F(GnomeCaptureTest, TheServiceListsTheLiveDisplaysAndNoApplications)
{
    // The lookup adds display 8 beside the one from SetUp; 9 is never added and so has no size.
    m_directory->displays[8].size = QSize(800, 600);
    EXPECT_TRUE(m_service.preflightAccess());
    EXPECT_EQ(m_service.displayPixelSize(8), QSize(800, 600));
    EXPECT_TRUE(m_service.displayPixelSize(9).isEmpty());

    std::optional<CapturableContent> content;
    m_service.listCapturableContent([&](std::optional<CapturableContent> c) { content = std::move(c); });
    EXPECT_FALSE(content); // on a later turn
    settle();
    ASSERT_TRUE(content);
    std::vector<std::uint32_t> ids;
    for (const CapturableDisplay& d : content->displays)
        ids.push_back(d.displayID);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{7, 8}));
    EXPECT_TRUE(content->clients.empty());
}
