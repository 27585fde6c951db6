/*
 * Carries requests and events over one non-blocking Unix stream socket to sway. A request is
 * framed and written by send, then ask alternates between taking whole frames from m_reader and
 * letting receive fill it, until the reply is there or the time is up. Events that turn up in
 * between are set aside in m_events, which readEvents later empties. A failure of the stream
 * itself goes through lose, which closes the descriptor and keeps the reason for later requests.
 */
#include "platform/sway/SwaySocket.h"

#include <cerrno>
#include <cstring>

#include <QElapsedTimer>
#include <QJsonParseError>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lumbra {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

Result<std::unique_ptr<SwaySocket>> SwaySocket::connect(const QString& path)
{
    using Made = Result<std::unique_ptr<SwaySocket>>;
    if (path.isEmpty())
        return Made::failed(QStringLiteral("no sway IPC socket is given (SWAYSOCK is not set)"));
    const QByteArray encoded = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero, which the zeroed address supplies: with a
    // sun_path of 108 bytes, 107 pass and 108 are refused instead of being cut short.
    if (encoded.size() >= qsizetype(sizeof address.sun_path))
        return Made::failed(QStringLiteral("the sway IPC socket's path is too long: %1").arg(path));
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Made::failed(QStringLiteral("no socket for sway's IPC: %1").arg(systemError(errno)));
    // A local connect does not block: the peer is listening or it is not.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Saved before close, which may set errno itself.
        const int error = errno;
        ::close(fd);
        return Made::failed(
            QStringLiteral("sway's IPC socket %1 cannot be reached: %2").arg(path, systemError(error)));
    }
    // From here on the object owns fd and closes it on every way out.
    std::unique_ptr<SwaySocket> socket(new SwaySocket(fd, path));
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0)
        socket->m_peerPid = peer.pid;
    return Made::done(std::move(socket));
}

SwaySocket::SwaySocket(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

SwaySocket::~SwaySocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Closes the descriptor and sets it to -1, which is what gone() tests, so the destructor does not
// close it a second time. The reason is set along with it, and callers return m_goneReason right
// after.
void SwaySocket::lose(const QString& why)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_goneReason = QStringLiteral("sway's IPC socket %1 is gone: %2").arg(m_path, why);
}

// Needs an open descriptor, which ask checks first. The time limit covers the whole request, not
// each piece of it.
bool SwaySocket::send(const QByteArray& bytes)
{
    qsizetype sent = 0;
    QElapsedTimer clock;
    clock.start();
    while (sent < bytes.size()) {
        // A stream socket may take only part of the bytes, so each turn goes on from sent.
        // MSG_NOSIGNAL turns a closed peer into EPIPE; otherwise SIGPIPE would by default end the
        // program.
        const ssize_t n = ::send(m_fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The socket's buffer is full, so wait for room with what is left of the limit: after
            // 1000 ms, 2000 of the 3000 remain. Giving up must end the connection, since half a
            // frame may already be out and nothing sent after it would be understood.
            const qint64 left = replyTimeout.count() - clock.elapsed();
            pollfd watched{m_fd, POLLOUT, 0};
            if (left > 0 && ::poll(&watched, 1, int(left)) > 0)
                continue;
            lose(QStringLiteral("sway takes no more requests"));
            return false;
        }
        lose(errno == EPIPE || errno == ECONNRESET ? QStringLiteral("sway closed it") : systemError(errno));
        return false;
    }
    return true;
}

bool SwaySocket::receive(std::chrono::milliseconds wait)
{
    pollfd watched{m_fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, int(wait.count()));
    } while (ready < 0 && errno == EINTR);
    // Silence is not a loss: true only means that the socket is still there, not that anything was
    // read.
    if (ready == 0)
        return true;
    char buffer[16384];
    // Reads until the socket is empty (EAGAIN), because one wake-up can stand for more than a
    // bufferful. A result of 0 means that the peer closed its end.
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            m_reader.append(QByteArray(buffer, n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        lose(n == 0 || errno == ECONNRESET ? QStringLiteral("sway closed it") : systemError(errno));
        return false;
    }
    return true;
}

// Replies carry no request number, only the message type, so there is one request at a time and
// the next frame that is not an event has to be its reply.
Result<QJsonDocument> SwaySocket::ask(SwayMessage message, const QByteArray& payload)
{
    using Answer = Result<QJsonDocument>;
    if (gone())
        return Answer::failed(m_goneReason);
    const auto type = static_cast<std::uint32_t>(message);
    if (!send(I3IpcFrame::encode(type, payload)))
        return Answer::failed(m_goneReason);
    // Started after send, which has a limit of its own, so a single request can block for nearly
    // twice replyTimeout.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        while (std::optional<I3IpcFrame> frame = m_reader.next()) {
            if (frame->isEvent()) {
                m_events.push_back(std::move(*frame));
                continue;
            }
            if (frame->type != type) {
                lose(QStringLiteral("sway answered another request"));
                return Answer::failed(m_goneReason);
            }
            QJsonParseError error{};
            QJsonDocument reply = QJsonDocument::fromJson(frame->payload, &error);
            // The frame itself was whole, so the stream is still in step and the connection is
            // kept; only this request fails.
            if (error.error != QJsonParseError::NoError)
                return Answer::failed(
                    QStringLiteral("sway's reply is not JSON: %1").arg(error.errorString()));
            return Answer::done(std::move(reply));
        }
        if (m_reader.broken()) {
            lose(QStringLiteral("what came through is not sway's IPC"));
            return Answer::failed(m_goneReason);
        }
        const qint64 left = replyTimeout.count() - clock.elapsed();
        if (left <= 0) {
            // A late reply would be taken for the next request's, so the connection ends here.
            lose(QStringLiteral("sway did not answer within %1 ms").arg(replyTimeout.count()));
            return Answer::failed(m_goneReason);
        }
        if (!receive(std::chrono::milliseconds(left)))
            return Answer::failed(m_goneReason);
    }
}

// A zero wait makes this return at once when nothing is there. The result of receive is not
// needed: frames that arrived before sway closed the socket are still in m_reader and are handed
// out below.
std::vector<I3IpcFrame> SwaySocket::readEvents()
{
    if (!gone())
        receive(std::chrono::milliseconds(0));
    // A frame that is not an event is dropped, as no request is waiting for a reply here.
    while (std::optional<I3IpcFrame> frame = m_reader.next()) {
        if (frame->isEvent())
            m_events.push_back(std::move(*frame));
    }
    if (m_reader.broken() && !gone())
        lose(QStringLiteral("what came through is not sway's IPC"));
    return std::exchange(m_events, {});
}

} // namespace lumbra
