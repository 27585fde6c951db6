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

void SinkClaims::detach(PipeWireStream& stream, const std::shared_ptr<PipeWireFrameSink>& sink)
{
    const auto entry = std::find_if(m_attached.begin(), m_attached.end(), [&](const auto& e) {
        return e.first == &stream && e.second.lock() == sink;
    });
    if (entry == m_attached.end())
        return; // Another sink took over, which already ended the calls to this one.
    m_attached.erase(entry);
    stream.setSink({});
}

} // namespace lumbra
