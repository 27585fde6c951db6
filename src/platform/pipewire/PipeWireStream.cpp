/*
 * Forwards the interface's static functions to PipeWireVideoStream, so that callers need only the
 * abstract class.
 */
#include "platform/pipewire/PipeWireStream.h"

#include "platform/pipewire/PipeWireVideoStream.h"

namespace lumbra {

Result<std::unique_ptr<PipeWireStream>> PipeWireStream::connect(std::uint32_t nodeID, const Format& format,
                                                                std::chrono::milliseconds wait)
{
    Result<std::unique_ptr<PipeWireVideoStream>> stream = PipeWireVideoStream::connect(nodeID, format, wait);
    // A Result of the derived pointer is another type, so its reason or value is carried over by
    // hand.
    if (!stream)
        return Result<std::unique_ptr<PipeWireStream>>::failed(stream.reason());
    return Result<std::unique_ptr<PipeWireStream>>::done(std::move(stream.value()));
}

Result<Done> PipeWireStream::reachDaemon()
{
    return PipeWireVideoStream::reachDaemon();
}

} // namespace lumbra
