/*
 * Frames and failures are appended to lists under one mutex, and the readers take the same mutex
 * and return copies, so a test can look at the results while more frames still arrive.
 */
#include "RecordingSink.h"

namespace lumbra::test {

void RecordingSink::frameArrived(const PipeWireFrame& frame)
{
    // Reading the first and the last pixel proves the whole picture lies in mapped memory.
    volatile unsigned char first = frame.pixels[0];
    volatile unsigned char last =
        frame.pixels[static_cast<std::size_t>(frame.stride) * (frame.size.height() - 1) +
                     static_cast<std::size_t>(frame.size.width() - 1) * 4 + 3];
    (void)first;
    (void)last;
    const std::lock_guard lock(m_mutex);
    // Size, stride and damage are copied but the pixel pointer is not, so a record stays readable
    // after the frame's buffer has been reused.
    m_frames.push_back({frame.size, frame.stride, frame.damageKnown, frame.damage});
}

void RecordingSink::streamFailed(const QString& why)
{
    const std::lock_guard lock(m_mutex);
    m_failures.push_back(why);
}

int RecordingSink::frameCount() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_frames.size());
}

std::vector<RecordingSink::Frame> RecordingSink::frames() const
{
    const std::lock_guard lock(m_mutex);
    return m_frames;
}

std::vector<QString> RecordingSink::failures() const
{
    const std::lock_guard lock(m_mutex);
    return m_failures;
}

} // namespace lumbra::test
