#include "platform/pipewire/PipeWireStream.h"

#include "EventLoop.h"
#include "GnomeSession.h"
#include "RecordingSink.h"
#include "VirtualScreenCast.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace lumbra {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// PipeWireStream. Full HD at 60 prints as 1920x1080@60.
void PrintTo(const PipeWireStream::Format& format, std::ostream* out)
{
    *out << format.size.width() << 'x' << format.size.height() << '@' << format.maximumRate;
}

namespace test {
namespace {

constexpr auto negotiationWait = 5s;

using Format = PipeWireStream::Format;

// False when there is no mode, so it can be polled before the monitor exists. Rates match within
// 0.01: 59.995 passes for 60, 59.94 does not.
bool isMode(const std::optional<CompositorMonitor::Mode>& mode, const Format& format)
{
    return mode && mode->width == format.size.width() && mode->height == format.size.height() &&
           std::abs(mode->refreshRate - format.maximumRate) < 0.01;
}

// One matching frame is enough, because the sink may still hold frames of a size used earlier.
bool hasFrameOf(const RecordingSink& sink, QSize size)
{
    for (const RecordingSink::Frame& frame : sink.frames()) {
        if (frame.size == size)
            return true;
    }
    return false;
}

// Every test has a virtual-monitor cast of its own, which goes (with its monitor) at the end.
class PipeWireStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_GNOME_SESSION();
        m_cast = std::make_unique<VirtualScreenCast>();
        const Result<Done> started = m_cast->start();
        ASSERT_TRUE(started) << started.reason().toStdString();
    }

    std::unique_ptr<PipeWireStream> connect(const Format& format)
    {
        Result<std::unique_ptr<PipeWireStream>> connected =
            PipeWireStream::connect(m_cast->nodeID(), format, negotiationWait);
        EXPECT_TRUE(connected) << connected.reason().toStdString();
        if (!connected)
            return nullptr;
        std::unique_ptr<PipeWireStream> stream = std::move(connected.value());
        stream->setSink(m_sink);
        return stream;
    }

    // Empty both when the cast has no monitor and when its monitor has no current mode.
    std::optional<CompositorMonitor::Mode> monitorMode() const
    {
        const std::optional<CompositorMonitor> monitor = m_cast->monitor();
        return monitor ? monitor->currentMode() : std::nullopt;
    }

    // Belongs to the fixture while streams are locals of the test bodies, so a stream is destroyed
    // before the cast whose node it uses.
    std::unique_ptr<VirtualScreenCast> m_cast;
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
};

class PipeWireStreamFormatTest : public PipeWireStreamTest, public ::testing::WithParamInterface<Format> {};

TEST_P(PipeWireStreamFormatTest, MakesTheMonitorOfExactlyThatModeAndDeliversPicturesOfThatSize)
{
    const Format format = GetParam();
    const std::unique_ptr<PipeWireStream> stream = connect(format);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->format(), format);

    ASSERT_TRUE(pollUntil([&] { return m_cast->monitor().has_value(); }));
    const std::optional<CompositorMonitor> monitor = m_cast->monitor();
    ASSERT_TRUE(monitor);
    ASSERT_EQ(monitor->modes.size(), 1u);
    EXPECT_TRUE(isMode(monitor->currentMode(), format)) << monitor->modes.front().id.toStdString();

    ASSERT_TRUE(pollUntil([&] { return m_sink->frameCount() > 0; }));
    for (const RecordingSink::Frame& frame : m_sink->frames()) {
        EXPECT_EQ(frame.size, format.size);
        // A row takes at least four bytes a pixel, 3200 for a width of 800, and may be padded
        // beyond that.
        EXPECT_GE(frame.stride, format.size.width() * 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PipeWireStreamFormatTest,
                         ::testing::Values(Format{QSize(1920, 1080), 60}, Format{QSize(800, 600), 30}),
                         [](const auto& info) { return "mode" + std::to_string(info.index); });

// mutter 43 takes a new size (with its rate) on a live virtual stream as the monitor's new mode.
// Should a later one refuse it, the old format and mode must stay; the last row is refused before
// it is asked for.
class PipeWireRenegotiationTest : public PipeWireStreamTest, public ::testing::WithParamInterface<Format> {};

TEST_P(PipeWireRenegotiationTest, LeavesTheMonitorInTheModeItReports)
{
    const Format first{QSize(1920, 1080), 60};
    const Format wanted = GetParam();
    const std::unique_ptr<PipeWireStream> stream = connect(first);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(pollUntil([&] { return isMode(monitorMode(), first) && m_sink->frameCount() > 0; }));

    const Result<Done> renegotiated = stream->renegotiate(wanted, negotiationWait);
    const bool taken = bool(renegotiated);
    const QString why = taken ? QString() : renegotiated.reason();

    const Format expected = taken ? wanted : first;
    EXPECT_EQ(taken, why.isEmpty()) << why.toStdString();
    EXPECT_EQ(stream->format(), expected);
    EXPECT_TRUE(pollUntil([&] { return isMode(monitorMode(), expected); }))
        << (monitorMode() ? monitorMode()->id.toStdString() : "no monitor");
    EXPECT_TRUE(pollUntil([&] { return hasFrameOf(*m_sink, expected.size); }));
}

// The first row changes only the size, the second size and rate, and the third is one pixel over
// the limit.
INSTANTIATE_TEST_SUITE_P(Formats, PipeWireRenegotiationTest,
                         ::testing::Values(Format{QSize(1280, 1024), 60}, Format{QSize(1280, 720), 30},
                                           Format{QSize(16385, 64), 60}),
                         [](const auto& info) { return "format" + std::to_string(info.index); });

// A new rate alone is agreed, and mutter 43 caps the frames to it, but its monitor keeps the mode
// it was made with: a display whose refresh rate changes has to be made again.
TEST_F(PipeWireStreamTest, ANewRateAloneLeavesTheMonitorsModeAsItWas)
{
    const Format first{QSize(1920, 1080), 60};
    const std::unique_ptr<PipeWireStream> stream = connect(first);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(pollUntil([&] { return isMode(monitorMode(), first); }));

    const Format slower{first.size, 30};
    const Result<Done> taken = stream->renegotiate(slower, negotiationWait);
    ASSERT_TRUE(taken) << taken.reason().toStdString();
    EXPECT_EQ(stream->format(), slower);
    runFor(300ms);
    EXPECT_TRUE(isMode(monitorMode(), first))
        << (monitorMode() ? monitorMode()->id.toStdString() : "no monitor");
}

TEST_F(PipeWireStreamTest, ANewSinkGetsThePictureOnScreenAndTheOldOneNothingMore)
{
    const std::unique_ptr<PipeWireStream> stream = connect({QSize(1024, 768), 60});
    ASSERT_TRUE(stream);
    ASSERT_TRUE(pollUntil([&] { return m_sink->frameCount() > 0; }));

    // Nothing changes on the monitor, so only the stream itself can give the new sink a picture.
    const auto next = std::make_shared<RecordingSink>();
    stream->setSink(next);
    // Counted after the switch, so frames that reached the old sink before it are not held against
    // the stream.
    const int oldFrames = m_sink->frameCount();
    ASSERT_TRUE(pollUntil([&] { return next->frameCount() > 0; }));
    EXPECT_EQ(next->frames().front().size, QSize(1024, 768));
    // The new sink has no earlier picture that a damaged area could refer to, so it must take the
    // whole frame as new.
    EXPECT_FALSE(next->frames().front().damageKnown);
    EXPECT_EQ(m_sink->frameCount(), oldFrames);
}

TEST_F(PipeWireStreamTest, StoppingTheCastFailsTheStreamOnce)
{
    const std::unique_ptr<PipeWireStream> stream = connect({QSize(1024, 768), 60});
    ASSERT_TRUE(stream);
    ASSERT_TRUE(pollUntil([&] { return m_sink->frameCount() > 0; }));
    // The watcher is told on the stream's thread.
    std::atomic<int> watched{0};
    stream->setOnFailure([&](const QString&) { ++watched; });

    ASSERT_TRUE(m_cast->stop());
    ASSERT_TRUE(pollUntil([&] { return !m_sink->failures().empty(); }));
    // Whatever else goes wrong afterwards (the link, the stream's state) is not told again.
    runFor(500ms);
    EXPECT_EQ(m_sink->failures().size(), 1u);
    EXPECT_EQ(watched.load(), 1);

    const auto late = std::make_shared<RecordingSink>();
    stream->setSink(late);
    ASSERT_TRUE(pollUntil([&] { return !late->failures().empty(); }));
    EXPECT_EQ(late->failures(), m_sink->failures());
    EXPECT_EQ(late->frameCount(), 0);

    // A watcher set after the failure hears of it all the same, once, with the same words.
    std::mutex heard;
    std::vector<QString> lateWatched;
    stream->setOnFailure([&](const QString& why) {
        const std::lock_guard lock(heard);
        lateWatched.push_back(why);
    });
    runFor(500ms);
    const std::lock_guard lock(heard);
    EXPECT_EQ(lateWatched, m_sink->failures());
    EXPECT_EQ(watched.load(), 1) << "the replaced watcher is not told again";
}

struct Refusal {
    const char* name;
    std::uint32_t nodeID; ///< 0: the cast's own node
    Format format;
    const char* remote; ///< PIPEWIRE_REMOTE, when set
    const char* reason; ///< part of the reason given
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class PipeWireRefusalTest : public PipeWireStreamTest, public ::testing::WithParamInterface<Refusal> {
protected:
    // The variable holds for the whole process, so it is removed after each case, also a failed
    // one; otherwise later tests would look for the missing daemon.
    void TearDown() override { qunsetenv("PIPEWIRE_REMOTE"); }
};

TEST_P(PipeWireRefusalTest, FailsWithTheReason)
{
    const Refusal refusal = GetParam();
    if (refusal.remote != nullptr)
        qputenv("PIPEWIRE_REMOTE", refusal.remote);
    const Result<std::unique_ptr<PipeWireStream>> stream = PipeWireStream::connect(
        refusal.nodeID != 0 ? refusal.nodeID : m_cast->nodeID(), refusal.format, negotiationWait);
    EXPECT_FALSE(stream);
    const QString why = stream ? QString() : stream.reason();
    EXPECT_TRUE(why.contains(QLatin1String(refusal.reason))) << why.toStdString();
    EXPECT_FALSE(m_cast->monitor());
}

// The node number 0x7ffffff0 is 2147483632 in decimal, the form in which the reason names it. The
// names become part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Cases, PipeWireRefusalTest,
    ::testing::Values(
        Refusal{"missingNode", 0x7ffffff0, {QSize(800, 600), 60}, nullptr, "has no node 2147483632"},
        Refusal{"noDaemon", 0, {QSize(800, 600), 60}, "lumbra-no-such-daemon", "no PipeWire daemon"},
        // Past 16384 a side mutter 43 aborts; it must never be asked.
        Refusal{"tooWide", 0, {QSize(16385, 64), 60}, nullptr, "larger than 16384 pixels a side"},
        Refusal{"noRate", 0, {QSize(800, 600), 0}, nullptr, "frame rate of 0"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace test
} // namespace lumbra
