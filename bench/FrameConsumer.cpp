/*
 * Sorts a stream's buffers by the status in their first attachment: idle ones are only counted,
 * while complete ones that carry a picture replace the kept one and pass their centre pixel on.
 */
#include "FrameConsumer.h"

#include <cstdio>

namespace lumbra::bench {

void FrameConsumer::streamDidOutputSampleBuffer(const SampleBuffer& buffer, StreamOutputType)
{
    if (!buffer.attachments || buffer.attachments->empty())
        return;
    const auto status = FrameStatus(
        buffer.attachments->front().value(QString::fromLatin1(SampleBuffer::frameStatusKey)).toLongLong());
    if (status == FrameStatus::Idle) {
        ++m_idle;
        return;
    }
    if (status != FrameStatus::Complete || !buffer.imageSurface)
        return;
    ++m_complete;
    m_latest = buffer.imageSurface;
    const QImage& image = m_latest->image();
    // The mask drops the alpha byte, so 0xFFF0C020 is handed on as 0xF0C020 and compares equal to
    // a plain RGB value.
    const QRgb centre = image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
    if (m_onFrame)
        m_onFrame(centre);
}

void FrameConsumer::streamDidStopWithError(const CaptureError& error)
{
    std::fprintf(stderr, "stream stopped: %s\n", qPrintable(error.message));
    m_stopped = true;
}

} // namespace lumbra::bench
