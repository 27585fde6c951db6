#pragma once

#include <chrono>
#include <memory>

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace lumbra {

class LocalConnection;
class Scheduler;
class WorkItem;

// A listening local stream socket at a file path or an abstract name (see LocalSocketAddress),
// accepting from the event loop of its thread. Each connection is its child, so none outlives the
// server. Connections of other users are closed unheard.
//
// It holds at most maximumConnections at once; more wait in the system's queue until one closes.
// When the process or the system has no descriptor left, it stops accepting for acceptPause
// rather than be woken for the same waiting connection again and again.
class LocalSocketServer final : public QObject {
    Q_OBJECT

public:
    static constexpr int maximumConnections = 32;
    static constexpr std::chrono::milliseconds acceptPause{250};

    // Listens at \a path, which must not exist; the file is made readable and writable by this
    // user alone before anyone can connect (an abstract name must not be taken). Nothing when the path does
    // not fit a socket address or the socket cannot be made there. \a scheduler times the pauses and must
    // outlive the server.
    static std::unique_ptr<LocalSocketServer> listen(const QString& path, Scheduler& scheduler);
    // Stops listening, closes the connections and removes the file, if there is one.
    ~LocalSocketServer() override;

    LocalSocketServer(const LocalSocketServer&) = delete;
    LocalSocketServer& operator=(const LocalSocketServer&) = delete;

    // False while full or pausing: waiting connections are then left in the queue.
    bool isAccepting() const;
    // The connections accepted and not yet closed.
    int heldConnections() const { return m_held; }

signals:
    // \a connection is new; it stays the server's child until it is deleted.
    void connected(lumbra::LocalConnection* connection);

private:
    LocalSocketServer(int fd, QByteArray path, Scheduler& scheduler);
    void acceptPending();
    void release();
    void pause();
    void updateNotifier();

    int m_fd;
    QByteArray m_path;
    Scheduler& m_scheduler;
    int m_held = 0;
    bool m_warned = false;
    std::shared_ptr<WorkItem> m_pause;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace lumbra
