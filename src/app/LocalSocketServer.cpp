#include "app/LocalSocketServer.h"

#include "app/LocalConnection.h"
#include "app/LocalSocketAddress.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace lumbra {

namespace {

constexpr int backlog = 64;

} // namespace

std::unique_ptr<LocalSocketServer> LocalSocketServer::listen(const QString& path)
{
    const std::optional<LocalSocketAddress> address = LocalSocketAddress::of(path);
    if (!address)
        return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    // Bound but not yet listening, the file refuses every connection; so its mode is set before
    // the first one can come.
    if (::bind(fd, address->data(), address->size()) != 0) {
        ::close(fd);
        return nullptr;
    }
    if (::chmod(address->path(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, backlog) != 0) {
        ::unlink(address->path());
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LocalSocketServer>(new LocalSocketServer(fd, QByteArray(address->path())));
}

LocalSocketServer::LocalSocketServer(int fd, QByteArray path)
    : m_fd(fd), m_path(std::move(path)),
      m_notifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &LocalSocketServer::acceptPending);
}

LocalSocketServer::~LocalSocketServer()
{
    // The connections, and what they trigger, go first.
    qDeleteAll(findChildren<LocalConnection*>(Qt::FindDirectChildrenOnly));
    m_notifier.reset();
    ::unlink(m_path.constData());
    ::close(m_fd);
}

void LocalSocketServer::acceptPending()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            emit connected(new LocalConnection(fd, this));
        } else if (errno != EINTR && errno != ECONNABORTED) {
            // Nothing more waits (EAGAIN), or no descriptor is to be had now; the notifier comes
            // again while connections wait.
            return;
        }
    }
}

} // namespace lumbra
