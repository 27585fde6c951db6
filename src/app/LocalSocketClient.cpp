#include "app/LocalSocketClient.h"

#include "platform/LocalSocketAddress.h"
#include "platform/PeerUser.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace lumbra {

LocalSocketClient::LocalSocketClient(QDeadlineTimer deadline) : m_deadline(deadline) {}

LocalSocketClient::~LocalSocketClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LocalSocketClient::connectTo(const QString& path)
{
    const std::optional<LocalSocketAddress> address = LocalSocketAddress::of(path);
    if (!address || m_fd >= 0)
        return false;
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    // A local connect completes at once unless the listener's queue is full; then it waits for
    // room, bounded by the send timeout (poll cannot wait for that: an unconnected socket polls
    // writable). A timeout of zero would mean forever, hence at least a millisecond.
    for (;;) {
        const qint64 remaining = std::max<qint64>(1, m_deadline.remainingTime());
        const timeval timeout{static_cast<time_t>(remaining / 1000),
                              static_cast<suseconds_t>(remaining % 1000 * 1000)};
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        if (::connect(m_fd, address->data(), address->size()) == 0)
            break;
        if (errno != EINTR || m_deadline.hasExpired())
            return false;
    }
    // Anyone may listen at an abstract name; what is said goes to this user's program alone.
    if (!PeerUser::isSelf(m_fd)) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    const int flags = ::fcntl(m_fd, F_GETFL);
    return flags >= 0 && ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool LocalSocketClient::send(QByteArrayView bytes)
{
    if (m_fd < 0)
        return false;
    while (!bytes.isEmpty()) {
        // MSG_NOSIGNAL: a peer that went away is an answer, not a reason for SIGPIPE to end us.
        const ssize_t written = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written >= 0) {
            bytes = bytes.sliced(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(POLLOUT))
                return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> LocalSocketClient::readLine(qsizetype maximumSize)
{
    if (m_fd < 0)
        return std::nullopt;
    QByteArray received;
    for (;;) {
        const qsizetype end = received.indexOf('\n');
        if (end >= 0)
            return received.left(end + 1);
        if (received.size() >= maximumSize)
            return std::nullopt;
        // Never more than the bound, so a flood is not taken in to be refused afterwards.
        const qsizetype before = received.size();
        received.resize(maximumSize);
        const ssize_t got = ::recv(m_fd, received.data() + before, maximumSize - before, 0);
        received.resize(before + std::max<ssize_t>(0, got));
        if (got == 0)
            return std::nullopt;
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!waitFor(POLLIN))
                    return std::nullopt;
            } else if (errno != EINTR) {
                return std::nullopt;
            }
        }
    }
}

bool LocalSocketClient::waitFor(short events)
{
    for (;;) {
        pollfd entry{m_fd, events, 0};
        const int ready =
            ::poll(&entry, 1, static_cast<int>(std::max<qint64>(0, m_deadline.remainingTime())));
        if (ready > 0)
            // An error or hang-up is found by the call that follows.
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace lumbra
