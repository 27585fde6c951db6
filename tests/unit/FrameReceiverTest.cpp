/*
 * Feeds hand-built sample buffers and stop errors to a receiver and looks at its layer, its last
 * frame date and its stop callback. A manual clock supplies the time, so stamps can be compared
 * for equality. Buffers take effect within the call, while a stop goes through Qt's event queue
 * and shows only after sendPostedEvents.
 */
#include "capture/FrameReceiver.h"

#include "ManualScheduler.h"

#include <thread>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

using namespace lumbra;
using namespace std::chrono_literals;

namespace {

SampleBuffer buffer(std::optional<std::vector<QVariantMap>> attachments, bool withSurface = true)
{
    SampleBuffer b;
    b.attachments = std::move(attachments);
    if (withSurface)
        b.imageSurface = std::make_shared<FrameSurface>(QImage(4, 4, QImage::Format_RGB32));
    return b;
}

// One attachment map holding just the status. The value stays a QVariant so that a case can choose
// its type: a qint64 or int zero counts as complete, the string "0" and the double 0.0 do not.
std::vector<QVariantMap> status(QVariant value)
{
    return {{{SampleBuffer::frameStatusKey, value}}};
}

class FrameReceiverTest : public ::testing::Test {
protected:
    // QCoreApplication keeps a reference to argc, so argc is declared first and outlives it.
    int argc = 0;
    QCoreApplication m_app{argc, nullptr};
    test::ManualScheduler m_clock;
    ImageLayer m_layer;
    FrameReceiver m_receiver{m_clock};

    void SetUp() override { m_receiver.setTargetLayer(&m_layer); }
};

} // namespace

TEST_F(FrameReceiverTest, OnlyCompleteFramesReplaceThePictureAndEveryValidOneIsASignOfLife)
{
    struct Case {
        const char* what;
        SampleBuffer buffer;
        StreamOutputType type;
        bool signOfLife;
        bool shown;
    };
    SampleBuffer invalid = buffer(status(qint64(0)));
    invalid.isValid = false;
    const Case cases[] = {
        {"complete", buffer(status(qint64(0))), StreamOutputType::Screen, true, true},
        {"complete as int", buffer(status(0)), StreamOutputType::Screen, true, true},
        {"audio", buffer(status(qint64(0))), StreamOutputType::Audio, false, false},
        {"invalid", invalid, StreamOutputType::Screen, false, false},
        {"idle", buffer(status(qint64(1))), StreamOutputType::Screen, true, false},
        {"no attachments", buffer(std::nullopt), StreamOutputType::Screen, true, false},
        {"empty attachments", buffer(std::vector<QVariantMap>{}), StreamOutputType::Screen, true, false},
        {"no status key", buffer(std::vector<QVariantMap>{{{"other", qint64(0)}}}), StreamOutputType::Screen,
         true, false},
        {"status not an integer", buffer(status(QStringLiteral("0"))), StreamOutputType::Screen, true, false},
        {"status a double", buffer(status(0.0)), StreamOutputType::Screen, true, false},
        {"complete without surface", buffer(status(qint64(0)), false), StreamOutputType::Screen, true, false},
    };
    for (const Case& c : cases) {
        m_layer.setContents(nullptr);
        // Stamps the present and then moves the clock on a second, so the date equals now only if
        // this very buffer stamped it. Clearing the layer likewise keeps one case's picture out of
        // the next.
        m_receiver.setLastFrameDate(m_clock.now());
        m_clock.advance(1s);
        m_receiver.streamDidOutputSampleBuffer(c.buffer, c.type);
        EXPECT_EQ(m_receiver.lastFrameDate() == m_clock.now(), c.signOfLife) << c.what;
        // By reference: the very surface of the buffer.
        EXPECT_EQ(m_layer.contents() == c.buffer.imageSurface && c.buffer.imageSurface, c.shown) << c.what;
    }
}

TEST_F(FrameReceiverTest, FrameAfterTheLayerIsGoneOnlyStampsTheTime)
{
    auto layer = std::make_unique<ImageLayer>();
    m_receiver.setTargetLayer(layer.get());
    // The receiver's target is still set when the layer dies, so it has to notice the loss by
    // itself.
    layer.reset();
    m_clock.advance(1s);
    m_receiver.streamDidOutputSampleBuffer(buffer(status(qint64(0))), StreamOutputType::Screen);
    EXPECT_EQ(m_receiver.lastFrameDate(), m_clock.now());
}

TEST_F(FrameReceiverTest, StopReachesOnStopOnceOnTheMainThread)
{
    int calls = 0;
    QString message;
    Qt::HANDLE thread = nullptr;
    m_receiver.setOnStop([&](const CaptureError& error) {
        ++calls;
        message = error.message;
        thread = QThread::currentThreadId();
    });
    // After the join the stop has been reported in full from another thread, yet no callback has
    // run; the event queue delivers it on this one.
    std::thread([this] { m_receiver.streamDidStopWithError(CaptureError{"lost"}); }).join();
    EXPECT_EQ(calls, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(message, QStringLiteral("lost"));
    EXPECT_EQ(thread, QThread::currentThreadId());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 1);

    // Nothing once the receiver is gone, nor without onStop.
    auto gone = std::make_unique<FrameReceiver>(m_clock);
    gone->setOnStop([&](const CaptureError&) { ++calls; });
    // The stop is queued while the receiver lives, and the receiver dies before delivery, so the
    // count must stay at one.
    gone->streamDidStopWithError(CaptureError{"late"});
    gone.reset();
    FrameReceiver unset(m_clock);
    unset.streamDidStopWithError(CaptureError{"unset"});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 1);
}
