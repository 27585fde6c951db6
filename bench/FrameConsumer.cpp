/*
 * Sorts arriving frames into idle and complete ones, keeps the latest surface and reports its
 * centre colour to an optional callback.
 */
#include "FrameConsumer.h"

#include <cstdio>

namespace lumbra::bench {

void FrameConsumer::frameArrived(const CapturedFrame& frame, MediaKind)
{
    if (frame.status == FrameStatus::Idle) {
        ++m_idle;
        return;
    }
    if (frame.status != FrameStatus::Complete || !frame.surface)
        return;
    ++m_complete;
    m_latest = frame.surface;
    const QImage& image = m_latest->image();
    // Drops the alpha byte, so 0xFF2878D7 is reported as 0x2878D7.
    const QRgb centre = image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
    if (m_onFrame)
        m_onFrame(centre);
}

void FrameConsumer::streamStopped(const CaptureError& error)
{
    std::fprintf(stderr, "stream stopped: %s\n", qPrintable(error.message));
    m_stopped = true;
}

} // namespace lumbra::bench
