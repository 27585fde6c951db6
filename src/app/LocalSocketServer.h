#pragma once

#include <memory>

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace lumbra {

class LocalConnection;

// A listening local stream socket at a file path, accepting from the event loop of its thread.
// Each connection is its child, so none outlives the server.
class LocalSocketServer final : public QObject {
    Q_OBJECT

public:
    // Listens at \a path, which must not exist; the file is made readable and writable by this
    // user alone before anyone can connect. Nothing when the path does not fit a socket address
    // or the socket cannot be made there.
    static std::unique_ptr<LocalSocketServer> listen(const QString& path);
    // Stops listening, closes the connections and removes the file.
    ~LocalSocketServer() override;

    LocalSocketServer(const LocalSocketServer&) = delete;
    LocalSocketServer& operator=(const LocalSocketServer&) = delete;

signals:
    // \a connection is new; it stays the server's child until it is deleted.
    void connected(lumbra::LocalConnection* connection);

private:
    LocalSocketServer(int fd, QByteArray path);
    void acceptPending();

    int m_fd;
    QByteArray m_path;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace lumbra
