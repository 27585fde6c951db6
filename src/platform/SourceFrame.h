#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QRect>
#include <QSize>
#include <QString>

namespace lumbra {

/// One picture as the compositor delivered it, in 32-bit BGRx (QImage::Format_RGB32 on a
/// little-endian machine). It points into the producer's buffer, so it is valid only during the
/// sink call that receives it.
struct SourceFrame {
    const unsigned char* pixels = nullptr;
    int stride = 0; ///< bytes per row
    QSize size;
    /// The parts that changed since the previous frame, as the producer gave them: in this frame's
    /// pixels or placed elsewhere (mutter 48 adds the monitor's place), so never read unchecked
    /// (DamageReading). Empty with damageKnown set: nothing changed (an idle frame). Without
    /// damageKnown: assume everything.
    std::vector<QRect> damage;
    bool damageKnown = false;
};

/// Receives the pictures of a capture source. Both calls come on the source's own thread, one
/// at a time; they must not block and must not call back into the source.
class SourceFrameSink {
public:
    virtual ~SourceFrameSink() = default;
    virtual void frameArrived(const SourceFrame& frame) = 0;
    /// The source failed or its producer went away; no frames follow.
    virtual void streamFailed(const QString& why) = 0;
};

} // namespace lumbra
