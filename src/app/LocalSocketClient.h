#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>

namespace lumbra {

// The connecting end of a local stream socket, used blocking: every step waits at most until one
// deadline, so a peer that stalls costs the caller no more than that.
class LocalSocketClient final {
public:
    explicit LocalSocketClient(QDeadlineTimer deadline);
    ~LocalSocketClient();

    LocalSocketClient(const LocalSocketClient&) = delete;
    LocalSocketClient& operator=(const LocalSocketClient&) = delete;

    // False when nobody accepts at \a path (a file without a listener included), the path does
    // not fit a socket address, the listener's queue stays full until the deadline, or the
    // listener is another user's.
    bool connectTo(const QString& path);
    // False when the peer is gone or does not take all of \a bytes in time.
    bool send(QByteArrayView bytes);
    // The bytes up to and with the first line break; nothing when the peer ends first, the
    // deadline passes, or no line break comes within \a maximumSize bytes.
    std::optional<QByteArray> readLine(qsizetype maximumSize);

private:
    // Waits for \a events on the socket until the deadline; false when they did not come.
    bool waitFor(short events);

    QDeadlineTimer m_deadline;
    int m_fd = -1;
};

} // namespace lumbra
