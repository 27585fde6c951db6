/*
 * Connects a capture stream to a FrameConsumer and lets the Qt event loop drive both until input
 * closes or the start fails. The consumer is shared with the stream, while the timer reads its
 * running total.
 */
#include "CountingPreview.h"

#include "FrameConsumer.h"
#include "StandardInput.h"

#include "platform/CaptureService.h"

#include <cstdio>

#include <QCoreApplication>
#include <QTimer>

namespace lumbra::bench {

int CountingPreview::run(CaptureService& service, const CaptureTarget& target, const StreamSettings& settings,
                         QSize outputSize)
{
    auto consumer = std::make_shared<FrameConsumer>();
    std::unique_ptr<CaptureStream> stream = service.makeStream(target, settings, consumer);
    stream->addFrameListener(consumer, MediaKind::Video);
    stream->setOutputSize(outputSize);
    stream->start([](CaptureResult started) {
        if (!started) {
            std::fprintf(stderr, "capture failed: %s\n", qPrintable(started.reason().message));
            QCoreApplication::exit(2);
        }
    });
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&] {
        std::printf("count %d\n", consumer->complete());
        // Standard output to a pipe is buffered in blocks, so without the flush the parent would
        // get the counts late.
        std::fflush(stdout);
    });
    counter.start(250);
    StandardInput::quitWhenClosed(QCoreApplication::instance());
    return QCoreApplication::exec();
}

} // namespace lumbra::bench
