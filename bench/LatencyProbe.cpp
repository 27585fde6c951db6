/*
 * Measures the delay from asking for a new window colour to receiving a frame whose centre pixel
 * shows it. One thread drives it all: it fills the window through the drawer, then pumps the Qt
 * event loop until the consumer's callback has noted the arrival or time runs out. The stream must
 * have started before the first change is timed.
 */
#include "LatencyProbe.h"

#include "FrameConsumer.h"
#include "MovingSquare.h"

#include "platform/CaptureService.h"

#include <chrono>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace lumbra::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Processes events between checks of the condition, and returns its final state, so a condition
// met just at the time limit still counts. With a condition that is never true it serves as a
// pause that keeps events flowing.
bool runUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// For i = 1, v is 40 + 67 = 107, giving red 107, green 148 and blue 321 % 256 = 65.
QRgb colourOf(int i)
{
    // Neighbours differ in every channel, and no two in a row are alike.
    const int v = 40 + (i * 67) % 180;
    return QRgb((v << 16) | ((255 - v) << 8) | ((v * 3) % 256));
}

} // namespace

std::vector<double> LatencyProbe::measure(CaptureService& service, std::uint32_t displayID,
                                          const QRect& monitor, int changes)
{
    std::vector<double> latencies;
    const std::unique_ptr<MovingSquare> drawer = MovingSquare::show(monitor);
    if (!drawer)
        return latencies;
    auto consumer = std::make_shared<FrameConsumer>();
    CaptureTarget target;
    target.displayID = displayID;
    StreamSettings settings;
    settings.width = std::uint32_t(monitor.width());
    settings.height = std::uint32_t(monitor.height());
    settings.showsCursor = false;
    const std::unique_ptr<CaptureStream> stream = service.makeStream(target, settings, consumer);
    stream->addFrameListener(consumer, MediaKind::Video);
    stream->setOutputSize(QSize(480, 270));
    // Shared with the callback, which may still run after a timeout has made this function return.
    auto started = std::make_shared<bool>(false);
    stream->start([started](CaptureResult result) { *started = bool(result); });
    if (!runUntil([&] { return *started; }, 3000))
        return latencies;

    QRgb wanted = 0;
    std::optional<Clock::time_point> sent;
    std::optional<Clock::time_point> arrived;
    // Only the first frame with the wanted colour sets the time; later ones showing it are
    // ignored.
    consumer->setOnFrame([&](QRgb centre) {
        if (sent && !arrived && centre == wanted)
            arrived = Clock::now();
    });
    for (int i = 0; i < changes; ++i) {
        wanted = colourOf(i);
        arrived.reset();
        // Taken before the fill, so the time to send and draw the colour is included.
        sent = Clock::now();
        drawer->fill(wanted);
        // A change not seen within a second adds no entry, so the result can be shorter than the
        // number of changes.
        if (runUntil([&] { return arrived.has_value(); }, 1000))
            latencies.push_back(std::chrono::duration<double, std::milli>(*arrived - *sent).count());
        // Uneven pauses, so changes fall at every point of the frame interval.
        runUntil([] { return false; }, 40 + (i * 7) % 30);
    }
    stream->stop([] {});
    return latencies;
}

} // namespace lumbra::bench
