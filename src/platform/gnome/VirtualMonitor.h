#pragma once

#include "platform/gnome/MutterDisplayState.h"
#include "platform/pipewire/PipeWireStream.h"

#include <cstdint>
#include <memory>

namespace lumbra {

class MutterScreenCast;

/// One compositor virtual monitor: the screen-cast session that made it and the PipeWire
/// stream that keeps it alive and carries its pictures. Destroying it removes the monitor.
class VirtualMonitor final {
public:
    VirtualMonitor(std::unique_ptr<MutterScreenCast> cast, std::shared_ptr<PipeWireStream> stream,
                   MutterMonitorKey monitor);
    ~VirtualMonitor();

    VirtualMonitor(const VirtualMonitor&) = delete;
    VirtualMonitor& operator=(const VirtualMonitor&) = delete;

    const std::shared_ptr<PipeWireStream>& stream() const { return m_stream; }
    /// The compositor's PipeWire node of the session, which the stream consumes.
    std::uint32_t nodeID() const;
    /// A new consumer of the same node takes the place of one that failed.
    void setStream(std::shared_ptr<PipeWireStream> stream) { m_stream = std::move(stream); }
    const MutterMonitorKey& monitor() const { return m_monitor; }
    /// A resize may give the monitor new names.
    void setMonitor(MutterMonitorKey monitor) { m_monitor = std::move(monitor); }

private:
    std::unique_ptr<MutterScreenCast> m_cast;
    // Declared after the session, so that it goes first: the consumer leaves before the
    // session's node goes, and sees no failure.
    std::shared_ptr<PipeWireStream> m_stream;
    MutterMonitorKey m_monitor;
};

} // namespace lumbra
