/*
 * Captures from a running headless sway session and checks what a client of the capture service
 * sees. The main fixture gives each test a fresh output, enters it under a display ID in a
 * hand-filled directory, and lets streams report pictures and stops to one recorder. Results come
 * asynchronously, so the tests poll for them with a time limit; where nothing may happen, they let
 * time run and compare counts. The damage test goes past the service and drives the copy loop
 * itself, because damage is visible at the loop's sink. The last test kills the compositor, so it
 * has a fixture that makes no output.
 */
#include "EventLoop.h"
#include "RecordingFrameSink.h"
#include "SwayTestSession.h"

#include "platform/wlr/ScreencopyLoop.h"
#include "platform/wlr/WlrCaptureService.h"
#include "platform/wlr/WlrOutputDirectory.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <mutex>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegion>

#include <gtest/gtest.h>

#include <signal.h>

namespace lumbra {
namespace {

using namespace std::chrono_literals;
using test::SwayTestSession;

/// The displays by the names of their outputs, as the sway backend would list them.
class NamedOutputs final : public WlrOutputDirectory {
public:
    // Display ID to output name and pixel size. The tests write here directly, and may enter an
    // output that sway does not have.
    std::map<std::uint32_t, std::pair<QString, QSize>> outputs;

    std::vector<std::uint32_t> liveDisplays() override
    {
        std::vector<std::uint32_t> ids;
        for (const auto& [id, output] : outputs)
            ids.push_back(id);
        return ids;
    }
    QString outputNameOf(std::uint32_t id) override
    {
        const auto found = outputs.find(id);
        // An ID that is not entered gives a null name, just as pixelSize() gives an invalid size;
        // neither lookup adds an entry.
        return found == outputs.end() ? QString() : found->second.first;
    }
    QSize pixelSize(std::uint32_t id) override
    {
        const auto found = outputs.find(id);
        return found == outputs.end() ? QSize() : found->second.second;
    }
};

// Takes both kinds of report, so one object can show that a stream delivered pictures and why it
// ended. Nothing is locked: the callbacks have to arrive on the thread that reads the members.
class Recorder final : public FrameListener, public StreamStopListener {
public:
    std::vector<FrameStatus> statuses;
    QImage latest;
    std::vector<QString> stops;

    void frameArrived(const CapturedFrame& frame, MediaKind) override
    {
        statuses.push_back(frame.status);
        // A status without a surface leaves the last real picture in place. The deep copy keeps
        // that picture valid whatever later happens to the surface's memory.
        if (frame.surface)
            latest = frame.surface->image().copy();
    }
    void streamStopped(const CaptureError& error) override { stops.push_back(error.message); }

    long count(FrameStatus status) const { return std::count(statuses.begin(), statuses.end(), status); }
    QRgb centre() const
    {
        // No picture reads as 0, the same as black, so a test should wait for a colour other than
        // black. The mask drops alpha: a pixel of 0xFFFF0000 compares equal to 0xFF0000.
        return latest.isNull() ? 0 : latest.pixel(latest.width() / 2, latest.height() / 2) & 0xFFFFFF;
    }
};

/// A window of another X client, drawn by a helper run as the session's user.
class HelperWindow final {
public:
    bool show(const QRect& geometry, QRgb colour)
    {
        const QStringList program = SwayTestSession::asSessionUser(
            {QStringLiteral(LUMBRA_WLR_COLOUR_WINDOW), QString::number(geometry.x()),
             QString::number(geometry.y()), QString::number(geometry.width()),
             QString::number(geometry.height()), QString::number(colour & 0xFFFFFF, 16)});
        // The helper's errors go straight to the test's own error output, while its standard
        // output stays readable here for the answers.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program.front(), program.mid(1));
        return answered("shown");
    }
    bool fill(QRgb colour, const QRect& area)
    {
        // One request is one line, with the colour padded to six hex digits: 0xFF00FF on the
        // square (8, 8, 16, 16) is sent as "ff00ff 8 8 16 16". The area is in the window's own
        // coordinates.
        m_process.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                            .arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                            .arg(area.x())
                            .arg(area.y())
                            .arg(area.width())
                            .arg(area.height())
                            .toUtf8());
        return answered("filled");
    }
    ~HelperWindow()
    {
        // The end of its input asks the helper to quit, and it is killed if it has not done so in
        // three seconds. The last wait collects a killed process before QProcess is destroyed;
        // after a normal exit it returns at once.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }

private:
    bool answered(const QByteArray& word)
    {
        // Data may arrive in part of a line, so the loop goes on until a whole one is there. The
        // second condition still reads a line that was buffered before a wait that brought
        // nothing, as when the helper has already exited.
        while (m_process.waitForReadyRead(5000) || m_process.canReadLine()) {
            if (m_process.canReadLine())
                return m_process.readLine().trimmed() == word;
        }
        return false;
    }

    QProcess m_process;
};

// Each test owns one sway output from SetUp() to TearDown(), so the outputs of other tests do not
// matter to it.
class WlrCaptureSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_SWAY_SESSION();
        m_output = SwayTestSession::createOutput(outputSize);
        ASSERT_FALSE(m_output.isEmpty()) << "sway made no output";
        m_directory->outputs[displayID] = {m_output, outputSize};
        for (const SwayTestSession::Output& output : SwayTestSession::outputs())
            if (output.name == m_output)
                m_place = output.rect;
        // Also fails when sway does not list the new output, since m_place is then still an empty
        // rectangle.
        ASSERT_EQ(m_place.size(), outputSize);
    }
    void TearDown() override
    {
        // Runs after a failed SetUp() too, when there may be no output. A test that unplugs the
        // output itself clears the name to skip this.
        if (!m_output.isEmpty())
            SwayTestSession::command(QStringLiteral("output %1 unplug").arg(m_output));
    }

    /// A started stream of the test's output, at \a outputSize (the display's own when empty).
    std::unique_ptr<CaptureStream> startStream(QSize size = {})
    {
        StreamSettings settings;
        settings.maxFrameRate = {30, 1};
        std::unique_ptr<CaptureStream> stream = m_capture.makeStream({displayID, {}}, settings, m_recorder);
        stream->setOutputSize(size);
        EXPECT_TRUE(stream->addFrameListener(m_recorder, MediaKind::Video));
        std::optional<CaptureResult> started;
        stream->start([&](CaptureResult result) { started = std::move(result); });
        // The start completes later, through the callback. EXPECT and ADD_FAILURE are used because
        // ASSERT cannot leave a function that returns a value; the stream is returned even after a
        // failure.
        EXPECT_TRUE(test::pollUntil([&] { return started.has_value(); }, 5s));
        if (started && !*started)
            ADD_FAILURE() << started->reason().message.toStdString();
        return stream;
    }

    // The number has a meaning only through m_directory; displayID + 1 is free for a test that
    // needs a second entry.
    static constexpr std::uint32_t displayID = 7;
    static constexpr QSize outputSize{800, 600};

    // QCoreApplication keeps a reference to the count, so it is declared first and outlives m_app.
    // The directory likewise comes before the service built from it.
    int m_argc = 0;
    QCoreApplication m_app{m_argc, nullptr};
    std::shared_ptr<NamedOutputs> m_directory = std::make_shared<NamedOutputs>();
    WlrCaptureService m_capture{m_directory};
    std::shared_ptr<Recorder> m_recorder = std::make_shared<Recorder>();
    QString m_output;
    QRect m_place;
};

TEST_F(WlrCaptureSessionTest, PicturesComeAtTheOutputSizeThenScaledAndAStillOutputCopiesNothing)
{
    EXPECT_EQ(m_capture.displayPixelSize(displayID), outputSize);
    EXPECT_TRUE(m_capture.preflightAccess());
    const std::unique_ptr<CaptureStream> stream = startStream();
    ASSERT_TRUE(test::pollUntil([&] { return m_recorder->count(FrameStatus::Complete) > 0; }, 5s));
    EXPECT_EQ(m_recorder->latest.size(), outputSize);

    // Nothing changes there: the copy waits in the compositor, and only signs of life come.
    test::runFor(500ms);
    // Counted after a pause, so that copies caused by the new output's first moments do not pass
    // for later ones.
    const long before = m_recorder->count(FrameStatus::Complete);
    // Past the third second of the stream: the ticks of the second and third found nothing new.
    test::runFor(3000ms);
    EXPECT_EQ(m_recorder->count(FrameStatus::Complete), before);
    EXPECT_GE(m_recorder->count(FrameStatus::Idle), 2);

    // Still, yet a new preview size gets a picture of that size, the aspect kept.
    stream->setOutputSize(QSize(320, 320));
    // 800×600 fits into 320×320 by the smaller factor, 320 / 800 = 0.4, which gives 320×240.
    EXPECT_TRUE(test::pollUntil([&] { return m_recorder->latest.size() == QSize(320, 240); }, 5s))
        << m_recorder->latest.width() << "×" << m_recorder->latest.height();
    stream->stop([] {});
}

TEST_F(WlrCaptureSessionTest, AChangeOfTheOutputsContentShowsInThePicture)
{
    const std::unique_ptr<CaptureStream> stream = startStream(QSize(200, 150));
    ASSERT_TRUE(test::pollUntil([&] { return m_recorder->count(FrameStatus::Complete) > 0; }, 5s));
    for (const QRgb colour : {0xFF0000u, 0x0000FFu}) {
        ASSERT_TRUE(SwayTestSession::succeeds(QStringLiteral("output %1 bg #%2 solid_color")
                                                  .arg(m_output)
                                                  .arg(colour, 6, 16, QLatin1Char('0'))));
        // Pictures of the old colour may still arrive after sway's reply, hence the poll. The
        // background is one flat colour, so scaling to 200×150 cannot blend the centre pixel.
        EXPECT_TRUE(test::pollUntil([&] { return m_recorder->centre() == colour; }, 5s))
            << "centre: " << std::hex << m_recorder->centre();
    }
    EXPECT_EQ(m_recorder->latest.size(), QSize(200, 150));
    EXPECT_TRUE(m_recorder->stops.empty());
    stream->stop([] {});
}

TEST_F(WlrCaptureSessionTest, TheCompositorsDamageNamesOnlyTheChangedAreaToTheScaler)
{
    // In layout coordinates: 100 pixels in from the output's corner, wherever sway placed the
    // output.
    const QRect window(m_place.topLeft() + QPoint(100, 100), QSize(64, 64));
    HelperWindow helper;
    ASSERT_TRUE(helper.show(window, 0x00FF00)) << "no window on the session's X display";

    const auto sink = std::make_shared<test::RecordingFrameSink>();
    std::optional<Result<Done>> started;
    std::mutex lock;
    ScreencopyLoop::Settings settings;
    settings.outputName = m_output;
    settings.interval = 10ms;
    // Declared after the sink, the mutex and the result, so the loop is destroyed before what its
    // callback writes to.
    ScreencopyLoop loop(settings, sink, [&](Result<Done> outcome) {
        const std::lock_guard guard(lock);
        started = std::move(outcome);
    });
    ASSERT_TRUE(test::pollUntil([&] { return !sink->frames().empty(); }, 5s))
        << sink->failure().toStdString();
    // The first picture of a buffer is whole: what changed before it is not known.
    EXPECT_FALSE(sink->frames().front().damageKnown);
    // Nothing changes: nothing is copied, however short the interval.
    test::runFor(300ms);
    const std::size_t before = sink->frames().size();
    test::runFor(700ms);
    ASSERT_EQ(sink->frames().size(), before);

    const QRect square(8, 8, 16, 16);
    ASSERT_TRUE(helper.fill(0xFF00FF, square));
    ASSERT_TRUE(test::pollUntil([&] { return sink->frames().size() > before; }, 5s));
    const test::RecordingFrameSink::Frame changed = sink->frames().back();
    ASSERT_TRUE(changed.damageKnown);
    // From window to output coordinates: the output's place in the layout cancels out, and the
    // square's corner (8, 8) becomes (108, 108).
    const QRect onOutput = square.translated(window.topLeft() - m_place.topLeft());
    EXPECT_TRUE(changed.damage.contains(onOutput.center()))
        << "damage: " << changed.damage.boundingRect().x();
    // Only about the square; nowhere near the output's 800×600.
    const QRect bounds = changed.damage.boundingRect();
    // Eight pixels of slack on each side allow (100, 100) with size 32×32. Damage covering the
    // whole 64×64 window would already fail.
    EXPECT_TRUE(onOutput.adjusted(-8, -8, 8, 8).contains(bounds))
        << bounds.x() << "," << bounds.y() << " " << bounds.width() << "×" << bounds.height();
    EXPECT_TRUE(sink->failure().isEmpty()) << sink->failure().toStdString();
}

TEST_F(WlrCaptureSessionTest, UnpluggingTheOutputStopsTheStreamWithTheReason)
{
    const std::unique_ptr<CaptureStream> stream = startStream(QSize(160, 120));
    ASSERT_TRUE(test::pollUntil([&] { return m_recorder->count(FrameStatus::Complete) > 0; }, 5s));
    ASSERT_TRUE(SwayTestSession::succeeds(QStringLiteral("output %1 unplug").arg(m_output)));
    ASSERT_TRUE(test::pollUntil([&] { return !m_recorder->stops.empty(); }, 5s));
    EXPECT_EQ(m_recorder->stops.front(), QStringLiteral("The output %1 is gone").arg(m_output));
    // The output no longer exists, so TearDown() must not unplug it again.
    m_output.clear();
    stream->stop([] {});
}

TEST_F(WlrCaptureSessionTest, AStartOfAnOutputTheCompositorLacksFailsInWords)
{
    // The directory knows this display and only the compositor lacks it, so the start gets as far
    // as looking for the output there.
    m_directory->outputs[displayID + 1] = {QStringLiteral("HEADLESS-999"), outputSize};
    std::unique_ptr<CaptureStream> stream = m_capture.makeStream({displayID + 1, {}}, {}, m_recorder);
    std::optional<CaptureResult> started;
    stream->start([&](CaptureResult result) { started = std::move(result); });
    ASSERT_TRUE(test::pollUntil([&] { return started.has_value(); }, 5s));
    ASSERT_FALSE(*started);
    EXPECT_EQ(started->reason().message, QStringLiteral("The compositor has no output HEADLESS-999"));
    // A failed start is told through its completion alone, not as a stop as well.
    EXPECT_TRUE(m_recorder->stops.empty());
}

} // namespace
} // namespace lumbra

namespace lumbra {
namespace {

/// On a session of its own, whose compositor it kills.
class WlrCompositorLossTest : public ::testing::Test {
protected:
    void SetUp() override { LUMBRA_REQUIRE_SWAY_SESSION(); }

    int m_argc = 0;
    QCoreApplication m_app{m_argc, nullptr};
};

TEST_F(WlrCompositorLossTest, TheCompositorsEndStopsTheStreamWithTheReason)
{
    QFile pidFile(qEnvironmentVariable("LUMBRA_SWAY_SESSION_DIR") + QStringLiteral("/sway.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t sway = pid_t(pidFile.readAll().trimmed().toInt());
    // Text that is no number gives 0, and kill() with 0 would signal the test's own process group;
    // negative values address groups too.
    ASSERT_GT(sway, 0);

    auto directory = std::make_shared<NamedOutputs>();
    directory->outputs[1] = {QStringLiteral("HEADLESS-1"), QSize(1280, 720)};
    WlrCaptureService capture(directory);
    auto recorder = std::make_shared<Recorder>();
    const std::unique_ptr<CaptureStream> stream = capture.makeStream({1, {}}, {}, recorder);
    stream->addFrameListener(recorder, MediaKind::Video);
    stream->start([](CaptureResult) {});
    // A picture first: the connection is then known to work, and the kill hits a running stream
    // instead of its start.
    ASSERT_TRUE(test::pollUntil([&] { return recorder->count(FrameStatus::Complete) > 0; }, 5s));

    // SIGKILL cannot be handled, so the compositor sends no farewell and the client just finds its
    // connection closed.
    ASSERT_EQ(kill(sway, SIGKILL), 0);
    ASSERT_TRUE(test::pollUntil([&] { return !recorder->stops.empty(); }, 5s));
    EXPECT_EQ(recorder->stops.front(),
              QStringLiteral("The compositor closed the connection (it quit or crashed)"));
    stream->stop([] {});
}

} // namespace
} // namespace lumbra
