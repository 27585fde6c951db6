#include "platform/gnome/SinkClaims.h"

#include "platform/pipewire/PipeWireStream.h"

#include <algorithm>

namespace lumbra {

void SinkClaims::attach(PipeWireStream& stream, const std::shared_ptr<PipeWireFrameSink>& sink)
{
    // Entries of sinks that are gone say nothing any more; a new stream may even reuse an address.
    std::erase_if(m_attached,
                  [&](const auto& entry) { return entry.first == &stream || entry.second.expired(); });
    m_attached.emplace_back(&stream, sink);
    stream.setSink(sink);
}

void SinkClaims::feedAgain(PipeWireStream& stream, const std::shared_ptr<PipeWireFrameSink>& sink)
{
    // A stream given a sink hands it the latest picture, even the sink it already feeds.
    if (feeds(stream, sink))
        stream.setSink(sink);
}

void SinkClaims::detach(PipeWireStream& stream, const std::shared_ptr<PipeWireFrameSink>& sink)
{
    if (!feeds(stream, sink))
        return; // Another sink took over, which already ended the calls to this one.
    std::erase_if(m_attached, [&](const auto& entry) { return entry.first == &stream; });
    stream.setSink({});
}

bool SinkClaims::feeds(const PipeWireStream& stream, const std::shared_ptr<PipeWireFrameSink>& sink) const
{
    return std::any_of(m_attached.begin(), m_attached.end(), [&](const auto& entry) {
        return entry.first == &stream && entry.second.lock() == sink;
    });
}

} // namespace lumbra
