/*
 * Keeps a small summary of each frame and the last failure for a test to read. A copying thread
 * calls frameArrived() and streamFailed() while the test polls frames() and failure(), and m_lock
 * guards what they share.
 */
#pragma once

#include "platform/SourceFrame.h"

#include <cstring>
#include <mutex>
#include <vector>

#include <QRegion>
#include <QRgb>

namespace lumbra::test {

/// What a copying thread hands on, as it comes: each frame's size, damage and corner colours.
class RecordingFrameSink final : public SourceFrameSink {
public:
    struct Frame {
        QSize size;
        bool damageKnown = false;
        QRegion damage;
        QRgb topLeft = 0; ///< 0xRRGGBB, read as the scaler reads BGRx
        QRgb bottomLeft = 0;
    };

    void frameArrived(const SourceFrame& frame) override
    {
        // Reads the first and last rows, so a frame needs at least one row. No pointer into its
        // pixels is kept.
        Frame seen{frame.size, frame.damageKnown, {}, pixel(frame, 0), pixel(frame, frame.size.height() - 1)};
        for (const QRect& r : frame.damage)
            seen.damage += r;
        const std::lock_guard lock(m_lock);
        m_frames.push_back(seen);
    }
    void streamFailed(const QString& why) override
    {
        const std::lock_guard lock(m_lock);
        m_failure = why;
    }

    std::vector<Frame> frames() const
    {
        // Returns a copy made under the lock, so the caller can walk it while more frames arrive.
        const std::lock_guard lock(m_lock);
        return m_frames;
    }
    QString failure() const
    {
        const std::lock_guard lock(m_lock);
        return m_failure;
    }

private:
    static QRgb pixel(const SourceFrame& frame, int row)
    {
        std::uint32_t value;
        // memcpy makes the read independent of alignment. On a little-endian machine the bytes 33
        // 22 11 FF become 0xFF112233, and the mask leaves 0x112233.
        std::memcpy(&value, frame.pixels + std::ptrdiff_t(row) * frame.stride, sizeof value);
        return value & 0xFFFFFF;
    }

    mutable std::mutex m_lock;
    std::vector<Frame> m_frames;
    QString m_failure;
};

} // namespace lumbra::test
