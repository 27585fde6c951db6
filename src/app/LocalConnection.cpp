/*
 * Moves bytes between a non-blocking socket and two buffers, driven by a read and a write
 * notifier. Incoming bytes gather in m_received until the limit is reached; outgoing ones wait in
 * m_pending until the system takes them. Each change to the buffers, the limit or the reading flag
 * is followed by updateNotifiers(), and every close of an open connection before destruction goes
 * through abort(), which emits disconnected() once.
 */
#include "app/LocalConnection.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace lumbra {

namespace {

constexpr qsizetype readChunk = 4096;

} // namespace

LocalConnection::LocalConnection(int fd, QObject* parent)
    : QObject(parent), m_fd(fd), m_readNotifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)),
      m_writeNotifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write))
{
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this, &LocalConnection::readAvailable);
    connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, &LocalConnection::sendPending);
    // With nothing pending yet, this switches the write notifier off; a writable socket would
    // otherwise wake the event loop again and again.
    updateNotifiers();
}

LocalConnection::~LocalConnection()
{
    // The notifiers go before the descriptor they watch.
    m_readNotifier.reset();
    m_writeNotifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void LocalConnection::setReadLimit(qsizetype size)
{
    m_readLimit = size;
    updateNotifiers();
}

void LocalConnection::stopReading()
{
    m_reading = false;
    updateNotifiers();
}

void LocalConnection::write(QByteArrayView bytes)
{
    if (!isOpen())
        return;
    m_pending.append(bytes);
    sendPending();
}

void LocalConnection::closeWhenSent()
{
    m_closing = true;
    // With bytes still pending, sendPending() does the closing when the last of them has left.
    if (m_pending.isEmpty())
        abort();
}

void LocalConnection::abort()
{
    if (!isOpen())
        return;
    m_readNotifier.reset();
    m_writeNotifier.reset();
    ::close(m_fd);
    // Marks the connection closed before the signal goes out, so a slot that calls abort() or
    // write() again returns at once.
    m_fd = -1;
    m_pending.clear();
    emit disconnected();
}

void LocalConnection::readAvailable()
{
    bool grew = false;
    bool ended = false;
    while (isOpen() && m_reading && (m_readLimit <= 0 || m_received.size() < m_readLimit)) {
        // With a limit of 4096 and 4000 bytes held, room is 96, so the buffer does not outgrow the
        // limit.
        const qsizetype room =
            m_readLimit > 0 ? std::min(readChunk, m_readLimit - m_received.size()) : readChunk;
        const qsizetype before = m_received.size();
        m_received.resize(before + room);
        const ssize_t got = ::recv(m_fd, m_received.data() + before, room, 0);
        m_received.resize(before + std::max<ssize_t>(0, got));
        if (got > 0) {
            grew = true;
        } else if (got == 0) {
            ended = true;
            break;
        } else if (errno != EINTR) {
            // EAGAIN only means that the socket is drained for now; other errors end the
            // connection.
            ended = errno != EAGAIN && errno != EWOULDBLOCK;
            break;
        }
    }
    updateNotifiers();
    // Emitted before the close below, so the last bytes are announced ahead of disconnected().
    if (grew)
        emit readyRead();
    // Like a peer that hung up, one that half-closed has nothing more to say and is not answered.
    if (ended)
        abort();
}

void LocalConnection::sendPending()
{
    while (isOpen() && !m_pending.isEmpty()) {
        // MSG_NOSIGNAL: a peer that went away must not end the program with SIGPIPE.
        const ssize_t sent = ::send(m_fd, m_pending.constData(), m_pending.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            // The system may take only part; the loop goes on with the rest.
            m_pending.remove(0, sent);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else if (errno != EINTR) {
            abort();
            return;
        }
    }
    if (m_closing && m_pending.isEmpty()) {
        abort();
        return;
    }
    updateNotifiers();
}

void LocalConnection::updateNotifiers()
{
    if (!isOpen())
        return;
    m_readNotifier->setEnabled(m_reading && (m_readLimit <= 0 || m_received.size() < m_readLimit));
    m_writeNotifier->setEnabled(!m_pending.isEmpty());
}

} // namespace lumbra
