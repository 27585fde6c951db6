/*
 * Checks what the receiver does with arriving frames and with the end of a stream. A frame can
 * count as a sign of life, stamped from a clock the tests move by hand, and can also become the
 * picture's surface; the two outcomes are judged apart. A stop may be reported on another thread
 * and has to wait for the main thread's event queue, which the tests empty with sendPostedEvents.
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

CapturedFrame frame(FrameStatus status, bool withSurface = true)
{
    CapturedFrame f;
    f.status = status;
    if (withSurface)
        f.surface = std::make_shared<FrameSurface>(QImage(4, 4, QImage::Format_RGB32));
    return f;
}

class FrameReceiverTest : public ::testing::Test {
protected:
    // QCoreApplication keeps a reference to argc, so argc is declared first and outlives it. The
    // clock likewise precedes the receiver built on it.
    int argc = 0;
    QCoreApplication m_app{argc, nullptr};
    test::ManualScheduler m_clock;
    PreviewPicture m_picture;
    FrameReceiver m_receiver{m_clock};

    void SetUp() override { m_receiver.setTargetPicture(&m_picture); }
};

} // namespace

TEST_F(FrameReceiverTest, OnlyCompleteFramesReplaceThePictureAndEveryValidOneIsASignOfLife)
{
    struct Case {
        const char* what;
        CapturedFrame frame;
        MediaKind kind;
        bool signOfLife;
        bool shown;
    };
    CapturedFrame invalid = frame(FrameStatus::Complete);
    invalid.isValid = false;
    // Has a surface but keeps the status of a newly made CapturedFrame, which must not pass for
    // Complete.
    CapturedFrame undescribed;
    undescribed.surface = std::make_shared<FrameSurface>(QImage(4, 4, QImage::Format_RGB32));
    const Case cases[] = {
        {"complete", frame(FrameStatus::Complete), MediaKind::Video, true, true},
        {"audio", frame(FrameStatus::Complete), MediaKind::Audio, false, false},
        {"invalid", invalid, MediaKind::Video, false, false},
        {"idle", frame(FrameStatus::Idle), MediaKind::Video, true, false},
        {"complete without surface", frame(FrameStatus::Complete, false), MediaKind::Video, true, false},
        {"status not set", undescribed, MediaKind::Video, true, false},
    };
    for (const Case& c : cases) {
        m_picture.setSurface(nullptr);
        // Stamping the old time and then moving the clock by a second sets the two apart:
        // lastFrameTime equals now afterwards only if the frame itself was stamped.
        m_receiver.setLastFrameTime(m_clock.now());
        m_clock.advance(1s);
        m_receiver.frameArrived(c.frame, c.kind);
        EXPECT_EQ(m_receiver.lastFrameTime() == m_clock.now(), c.signOfLife) << c.what;
        // By reference: the very surface of the frame.
        EXPECT_EQ(m_picture.surface() == c.frame.surface && c.frame.surface, c.shown) << c.what;
    }
}

TEST_F(FrameReceiverTest, FrameAfterThePictureIsGoneOnlyStampsTheTime)
{
    auto picture = std::make_unique<PreviewPicture>();
    m_receiver.setTargetPicture(picture.get());
    // The receiver was given a plain pointer and nobody tells it that the picture is gone, so it
    // has to notice by itself.
    picture.reset();
    m_clock.advance(1s);
    m_receiver.frameArrived(frame(FrameStatus::Complete), MediaKind::Video);
    EXPECT_EQ(m_receiver.lastFrameTime(), m_clock.now());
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
    // The join ends the reporting thread before the check, so zero calls means the stop is waiting
    // in the queue and was not handed over on that thread.
    std::thread([this] { m_receiver.streamStopped(CaptureError{"lost"}); }).join();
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
    gone->streamStopped(CaptureError{"late"});
    // Destroyed while its stop is still queued.
    gone.reset();
    FrameReceiver unset(m_clock);
    unset.streamStopped(CaptureError{"unset"});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 1);
}
