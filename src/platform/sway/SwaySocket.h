#pragma once

#include "platform/sway/I3IpcFrame.h"
#include "platform/sway/I3IpcFrameReader.h"
#include "platform/sway/SwayIpc.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

namespace lumbra {

/// A connection to sway's IPC socket. Requests block on the calling (main) thread until sway
/// answers, within a few seconds at most: sway answers at once, and what Lumbra asks of it (an
/// output made, a mode set) must be done before the caller goes on. Once the socket is gone (sway
/// ended, or went silent) every request fails at once with that reason.
class SwaySocket final : public SwayIpc {
public:
    /// Long enough for a busy compositor, short enough not to hold up the program on a stuck one.
    static constexpr std::chrono::milliseconds replyTimeout{3000};

    /// Connected to the socket at \a path, or why not in words.
    static Result<std::unique_ptr<SwaySocket>> connect(const QString& path);
    ~SwaySocket() override;

    SwaySocket(const SwaySocket&) = delete;
    SwaySocket& operator=(const SwaySocket&) = delete;

    Result<QJsonDocument> ask(SwayMessage message, const QByteArray& payload = {}) override;

    /// The process at the other end (sway), as the kernel tells; 0 when it does not.
    std::int64_t peerPid() const { return m_peerPid; }
    /// The descriptor to watch for events after a subscription; -1 once the socket is gone.
    int descriptor() const { return m_fd; }
    /// The events read so far without blocking, after a subscription; gone() tells whether more
    /// can come.
    std::vector<I3IpcFrame> readEvents();
    bool gone() const { return m_fd < 0; }
    /// Why the socket is gone; empty while it is not.
    QString goneReason() const { return m_goneReason; }

private:
    SwaySocket(int fd, QString path);
    /// Writes all of \a bytes; false when the socket is gone.
    bool send(const QByteArray& bytes);
    /// Reads what the socket holds; waits up to \a wait for something. False when it is gone.
    bool receive(std::chrono::milliseconds wait);
    void lose(const QString& why);

    int m_fd;
    const QString m_path;
    std::int64_t m_peerPid = 0;
    I3IpcFrameReader m_reader;
    /// Events that came while a reply was awaited, kept for readEvents.
    std::vector<I3IpcFrame> m_events;
    QString m_goneReason;
};

} // namespace lumbra
