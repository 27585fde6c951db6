#pragma once

#include "platform/pipewire/PipeWireFrame.h"

#include <mutex>
#include <vector>

#include <QSize>
#include <QString>

namespace lumbra::test {

/// A frame sink that notes what reaches it, for the test thread to read.
class RecordingSink final : public PipeWireFrameSink {
public:
    struct Frame {
        QSize size;
        int stride = 0;
        bool damageKnown = false;
        std::vector<QRect> damage;
    };

    void frameArrived(const PipeWireFrame& frame) override;
    void streamFailed(const QString& why) override;

    int frameCount() const;
    std::vector<Frame> frames() const;
    std::vector<QString> failures() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Frame> m_frames;
    std::vector<QString> m_failures;
};

} // namespace lumbra::test
