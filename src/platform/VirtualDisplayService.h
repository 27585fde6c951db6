#pragma once

#include "model/Result.h"
#include "platform/DisplayDescriptor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QRect>
#include <QSize>
#include <QString>

namespace lumbra {

/// How a live display is known to the system.
enum class DisplayKind {
    /// A monitor that only programs which read the server's monitor list use; the pointer stays
    /// out of it.
    Monitor,
    /// A display of its own, as a connected screen is: every program and the pointer use it.
    Output,
};

/// How a live display came to an end without being asked to.
enum class DisplayLoss {
    /// another program took it away (see VirtualDisplayHandle::setOnLost)
    TakenAway,
    /// the picture stream that kept it alive ended (its media server restarted, its node went);
    /// it can be made again once the stream can be set up again
    StreamEnded,
    /// the compositor removed it on another client's explicit request (sway's `output NAME
    /// unplug`): someone meant it to go, so it is not made again unasked
    Removed,
};

/// A live virtual display. It exists exactly as long as this object: destroying it removes
/// the display from the system.
class VirtualDisplayHandle {
public:
    virtual ~VirtualDisplayHandle() = default;

    /// The 32-bit number by which every other display interface knows this display;
    /// unique while the display exists.
    virtual std::uint32_t displayID() const = 0;

    /// Gives the display its modes; false when they were not accepted.
    virtual bool applySettings(const DisplaySettings& settings) = 0;

    /// What kind of display this is; it stays the same while the display lives.
    virtual DisplayKind kind() const { return DisplayKind::Monitor; }

    /// \a onLost runs on the main thread, on a later turn, when the display is gone for good without
    /// being asked to end: another program has taken it away (a desktop's display daemon that
    /// keeps switching its output off or giving it a mode of its own), or the stream that kept it
    /// alive ended (lossReason() says which). The display should be ended and made again, which
    /// then does not use what was taken.
    virtual void setOnLost(std::function<void()> onLost) { (void)onLost; }
    /// After onLost ran: why the display went. The server no longer shows it then.
    virtual DisplayLoss lossReason() const { return DisplayLoss::TakenAway; }

    /// The name the display server knows the display by, as its own tools list it (an X
    /// monitor's name, a compositor's connector); empty when it has none. It comes
    /// from the server: shown to the user, it needs the care of any outside text.
    virtual QString serverName() const { return {}; }
    /// Where the display lies on the desktop now, in the server's pixels; asked of the server
    /// at each call. Nothing when it cannot be told.
    virtual std::optional<QRect> geometry() const { return std::nullopt; }
    /// True when one of the server's own lists gives another physical size than the display was
    /// made with: an X output's own size is its driver's, which no client can set. Its EDID and its
    /// monitor carry the size chosen.
    virtual bool outputSizeIsDrivers() const { return false; }
};

/// Why a display could not be made.
enum class DisplayRefusal {
    Refused,           ///< the server said no, for no reason it gives
    NoServer,          ///< no display server is reachable
    UnsupportedSize,   ///< the server cannot hold a display of this size
    NoRoom,            ///< the screen has no free space for it and cannot grow
    NoName,            ///< no name for it is free on the server
    TooMany,           ///< as many displays as can be kept track of exist already
    ModeRefused,       ///< the display was made, but its mode was not accepted
    CompositorRefused, ///< the compositor would not make it; its words are in the log
    NoStream,          ///< the picture stream that keeps the display alive could not be set up
    /// the desktop in use cannot get virtual displays from this program (yet); no display can
    UnsupportedDesktop,
    /// the program's part that serves this desktop could not be loaded; no display can
    BackendNotLoaded,
    /// the desktop's service that makes virtual displays cannot be reached
    ServiceUnreachable,
    /// the display server answers but does not trust this client with its screen (an X client
    /// connected with "ssh -X"); no display can
    Untrusted,
};

/// Creates virtual displays on the running display server.
class VirtualDisplayService {
public:
    virtual ~VirtualDisplayService() = default;

    using Created = Result<std::unique_ptr<VirtualDisplayHandle>, DisplayRefusal>;

    /// A new live display described by \a descriptor, or why the server refuses it. A refusal
    /// leaves nothing behind.
    virtual Created createDisplay(const DisplayDescriptor& descriptor) = 0;

    /// Whether this server can give a display a spare output of its own (an unused connector of an
    /// X server), which every program and the pointer use; elsewhere the preference below means
    /// nothing.
    virtual bool offersSpareOutputs() const { return false; }
    /// Whether displays created from now on take a spare output when one is free (the default) or
    /// are always of the plain kind.
    virtual void setUsesSpareOutputs(bool) {}

    /// After a NoRoom refusal: the largest screen the server allows, which the displays did not
    /// fit; empty when it is not known.
    virtual QSize largestScreen() const { return {}; }
};

} // namespace lumbra
