#include "app/LocalSocketServer.h"

#include "app/LocalConnection.h"
#include "platform/LocalSocketAddress.h"
#include "platform/PeerUser.h"
#include "model/LogCategories.h"
#include "platform/Scheduler.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include <QPointer>
#include <QSocketNotifier>

namespace lumbra {

namespace {

constexpr int backlog = 64;

} // namespace

std::unique_ptr<LocalSocketServer> LocalSocketServer::listen(const QString& path, Scheduler& scheduler)
{
    const std::optional<LocalSocketAddress> address = LocalSocketAddress::of(path);
    if (!address)
        return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    // Bound but not yet listening, the file refuses every connection; so its mode is set before
    // the first one can come. An abstract name has neither file nor mode.
    if (::bind(fd, address->data(), address->size()) != 0) {
        ::close(fd);
        return nullptr;
    }
    const QByteArray file = address->isAbstract() ? QByteArray() : QByteArray(address->path());
    if ((!file.isEmpty() && ::chmod(file.constData(), S_IRUSR | S_IWUSR) != 0) ||
        ::listen(fd, backlog) != 0) {
        if (!file.isEmpty())
            ::unlink(file.constData());
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LocalSocketServer>(new LocalSocketServer(fd, file, scheduler));
}

LocalSocketServer::LocalSocketServer(int fd, QByteArray path, Scheduler& scheduler)
    : m_fd(fd), m_path(std::move(path)), m_scheduler(scheduler),
      m_notifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &LocalSocketServer::acceptPending);
}

LocalSocketServer::~LocalSocketServer()
{
    if (m_pause)
        m_pause->cancel();
    // The connections, and what they trigger, go first.
    qDeleteAll(findChildren<LocalConnection*>(Qt::FindDirectChildrenOnly));
    m_notifier.reset();
    if (!m_path.isEmpty())
        ::unlink(m_path.constData());
    ::close(m_fd);
}

bool LocalSocketServer::isAccepting() const
{
    return m_notifier && m_notifier->isEnabled();
}

void LocalSocketServer::acceptPending()
{
    while (m_held < maximumConnections && !m_pause) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0 && !PeerUser::isSelf(fd)) {
            // Only an abstract name lets other users connect: they are not heard.
            qCDebug(lcInstance) << "refused a connection of user" << PeerUser::of(fd).value_or(-1);
            ::close(fd);
        } else if (fd >= 0) {
            auto* const connection = new LocalConnection(fd, this);
            ++m_held;
            m_warned = false;
            // Closed, or deleted while open: either way its descriptor is given back, once.
            auto counted = std::make_shared<bool>(true);
            const auto release = [this, counted] {
                if (std::exchange(*counted, false))
                    this->release();
            };
            connect(connection, &LocalConnection::disconnected, this, release);
            connect(connection, &QObject::destroyed, this, release);
            emit connected(connection);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else if (errno != EINTR && errno != ECONNABORTED) {
            // No descriptor or memory to be had (EMFILE, ENFILE, ENOBUFS, ENOMEM): the connection
            // stays queued and the notifier would fire for it at once, again and again.
            pause();
            break;
        }
    }
    updateNotifier();
}

void LocalSocketServer::release()
{
    --m_held;
    updateNotifier();
}

void LocalSocketServer::pause()
{
    // Once for a run of pauses: a flood would otherwise write a line each time.
    if (!std::exchange(m_warned, true))
        qCWarning(lcInstance) << "no descriptor for a new connection:" << qt_error_string(errno)
                              << "- accepting again in" << acceptPause.count() << "ms";
    QPointer<LocalSocketServer> self(this);
    m_pause = m_scheduler.postAfter(acceptPause, [self] {
        if (!self)
            return;
        self->m_pause.reset();
        self->updateNotifier();
    });
}

void LocalSocketServer::updateNotifier()
{
    if (m_notifier)
        m_notifier->setEnabled(m_held < maximumConnections && !m_pause);
}

} // namespace lumbra
