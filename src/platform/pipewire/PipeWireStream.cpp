#include "platform/pipewire/PipeWireStream.h"

#include "platform/pipewire/PipeWireVideoStream.h"

namespace lumbra {

std::unique_ptr<PipeWireStream> PipeWireStream::connect(std::uint32_t nodeID, const Format& format,
                                                        std::chrono::milliseconds wait, QString* why)
{
    return PipeWireVideoStream::connect(nodeID, format, wait, why);
}

std::optional<QString> PipeWireStream::daemonUnreachable()
{
    return PipeWireVideoStream::daemonUnreachable();
}

} // namespace lumbra
