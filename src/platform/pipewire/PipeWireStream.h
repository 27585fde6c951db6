#pragma once

#include "model/Result.h"
#include "platform/pipewire/PipeWireFrame.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QSize>
#include <QString>

namespace lumbra {

/// A consumer of one PipeWire video node of the session's PipeWire daemon, on a thread of its
/// own. Connecting negotiates the picture's size and maximum frame rate with the producer (a
/// compositor's virtual monitor takes them as its mode); the stream then runs until it is
/// destroyed, handing every picture to its sink, or returning it unread when there is none.
class PipeWireStream {
public:
    struct Format {
        QSize size;
        double maximumRate = 60; ///< frames a second
        friend bool operator==(const Format&, const Format&) = default;
    };

    /// Connects to node \a nodeID and waits up to \a wait for the producer to accept \a format;
    /// fails, saying why, when it cannot.
    static Result<std::unique_ptr<PipeWireStream>> connect(std::uint32_t nodeID, const Format& format,
                                                           std::chrono::milliseconds wait);

    /// Whether the session's PipeWire daemon answers a connection now, or why it cannot be
    /// reached. Quick: it only tries the daemon's socket.
    static Result<Done> reachDaemon();

    virtual ~PipeWireStream() = default;

    /// Asks the producer for \a format and waits up to \a wait for it; fails, saying why (the old
    /// format stays), when it is not accepted in time.
    virtual Result<Done> renegotiate(const Format& format, std::chrono::milliseconds wait) = 0;
    virtual Format format() const = 0;

    /// Where pictures go from now on; a sink that is gone or null gets nothing. May be called on
    /// any thread; once it returns, the previous sink gets no further call. The new sink first
    /// gets the latest picture again (damage unknown), or the failure if the stream has failed.
    virtual void setSink(std::weak_ptr<PipeWireFrameSink> sink) = 0;

    /// \a onFailure runs once, on the stream's thread, when the stream fails for good (the daemon
    /// or the producer's node gone, the link broken); at once, there, when it has failed already.
    /// It must not block nor call back into the stream. Once this returns, an earlier one is not
    /// called any more.
    virtual void setOnFailure(std::function<void(const QString& why)> onFailure) = 0;
};

} // namespace lumbra
