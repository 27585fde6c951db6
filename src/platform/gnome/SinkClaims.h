#pragma once

#include "platform/pipewire/PipeWireFrame.h"

#include <memory>
#include <utility>
#include <vector>

namespace lumbra {

class PipeWireStream;

/// Which sink each display's PipeWire stream feeds. A stream feeds one sink at a time, so a
/// capture that stops after a newer one took over the same stream must leave the newer one's sink
/// in place. Used on the main thread only.
class SinkClaims final {
public:
    /// \a stream hands its pictures to \a sink from now on.
    void attach(PipeWireStream& stream, const std::shared_ptr<PipeWireFrameSink>& sink);
    /// \a stream hands \a sink its latest picture again, if it still feeds it.
    void feedAgain(PipeWireStream& stream, const std::shared_ptr<PipeWireFrameSink>& sink);
    /// \a stream stops feeding \a sink, if it still does; once this returns \a sink gets no call.
    void detach(PipeWireStream& stream, const std::shared_ptr<PipeWireFrameSink>& sink);

private:
    bool feeds(const PipeWireStream& stream, const std::shared_ptr<PipeWireFrameSink>& sink) const;

    std::vector<std::pair<const PipeWireStream*, std::weak_ptr<PipeWireFrameSink>>> m_attached;
};

} // namespace lumbra
