#pragma once

#include <memory>

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

class QSocketNotifier;

namespace lumbra {

// One accepted connection of a LocalSocketServer, driven by the event loop: it reads what the peer
// sends up to a limit and sends what it is given without ever blocking.
class LocalConnection final : public QObject {
    Q_OBJECT

public:
    // Takes \a fd, a connected non-blocking socket.
    LocalConnection(int fd, QObject* parent = nullptr);
    ~LocalConnection() override;

    LocalConnection(const LocalConnection&) = delete;
    LocalConnection& operator=(const LocalConnection&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Stops reading from the peer once \a size bytes wait unread, so a flood costs no memory.
    void setReadLimit(qsizetype size);
    // Reads nothing more: whatever the peer still sends stays in the system.
    void stopReading();
    const QByteArray& received() const { return m_received; }

    // Sends \a bytes as far as the system takes them now; the rest follows from the event loop.
    void write(QByteArrayView bytes);
    // Closes once everything written has left; at once when nothing waits.
    void closeWhenSent();
    // Closes now, dropping what was not sent.
    void abort();

signals:
    // New bytes are in received().
    void readyRead();
    // The connection is closed: by the peer, by an error, or on request.
    void disconnected();

private:
    void readAvailable();
    void sendPending();
    void updateNotifiers();

    int m_fd = -1;
    qsizetype m_readLimit = 0;
    bool m_reading = true;
    bool m_closing = false;
    QByteArray m_received;
    QByteArray m_pending;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
};

} // namespace lumbra
