#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QPoint>
#include <QSize>

namespace lumbra {

class PipeWireStream;

/// Where the GNOME backend's capture finds the live displays: each one is a compositor monitor
/// kept alive by a PipeWire stream, which also carries its pictures.
class GnomeDisplayDirectory {
public:
    virtual ~GnomeDisplayDirectory() = default;

    /// The IDs of the displays that are live now, in no particular order.
    virtual std::vector<std::uint32_t> liveDisplays() = 0;
    /// The stream of the live display \a displayID; expired once the display is gone.
    virtual std::weak_ptr<PipeWireStream> streamOf(std::uint32_t displayID) = 0;
    /// The display's current size in pixels; empty when there is no such display.
    virtual QSize pixelSize(std::uint32_t displayID) = 0;
    /// Where the display's monitor is in the compositor's layout now, in pixels of the layout that
    /// are the display's own; nothing when that is not known. On the main thread.
    virtual std::optional<QPoint> originOf(std::uint32_t displayID) = 0;
};

} // namespace lumbra
