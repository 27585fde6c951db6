#include "app/InstanceHandOver.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace lumbra {

namespace {

constexpr QLatin1StringView socketSuffix{".socket"};
constexpr QLatin1StringView lockSuffix{".lock"};

bool isSafe(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_' || c == u'-';
}

// The endpoint's path without its suffix. The socket and its lock end differently, so no display
// value can make one display's socket another's lock.
QString endpointBase(const QString& directory, const QString& display)
{
    if (directory.isEmpty() || !QDir::isAbsolutePath(directory))
        return {};
    // ":0" and ":0.0" name the same server: the screen number after the dot is left out.
    static const QRegularExpression screenSuffix(QStringLiteral("(:\\d+)\\.\\d+$"));
    QString safe = QString(display).replace(screenSuffix, QStringLiteral("\\1"));
    std::replace_if(
        safe.begin(), safe.end(), [](QChar c) { return !isSafe(c); }, u'_');
    return QDir::cleanPath(directory) + QStringLiteral("/lumbra-instance-") + safe;
}

int remainingMs(const QDeadlineTimer& deadline)
{
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

QByteArrayView wireText(InstanceHandOver::Request request)
{
    return request == InstanceHandOver::Request::ResetPreviews ? InstanceHandOver::resetPreviewsRequest
                                                               : InstanceHandOver::showRequest;
}

} // namespace

InstanceHandOver::InstanceHandOver()
    : InstanceHandOver(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                       qEnvironmentVariable("DISPLAY"))
{}

InstanceHandOver::InstanceHandOver(const QString& directory, const QString& display)
{
    const QString base = endpointBase(directory, display);
    if (base.isEmpty())
        return;
    m_endpoint = base + socketSuffix;
    m_lockPath = base + lockSuffix;
}

InstanceHandOver::~InstanceHandOver() = default;

QString InstanceHandOver::serverName(const QString& directory, const QString& display)
{
    const QString base = endpointBase(directory, display);
    return base.isEmpty() ? QString() : base + socketSuffix;
}

bool InstanceHandOver::handOver(Request request, std::chrono::milliseconds wait) const
{
    return handOverTo(m_endpoint, request, wait);
}

bool InstanceHandOver::handOverTo(const QString& endpoint, Request request, std::chrono::milliseconds wait)
{
    if (endpoint.isEmpty())
        return false;
    const QDeadlineTimer deadline(wait);
    QLocalSocket socket;
    socket.connectToServer(endpoint);
    if (!socket.waitForConnected(remainingMs(deadline)))
        return false;
    const QByteArrayView text = wireText(request);
    socket.write(text.data(), text.size());
    QByteArray reply;
    while (reply.size() < acknowledgement.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remainingMs(deadline)))
            return false;
        reply += socket.read(acknowledgement.size() - reply.size());
    }
    return reply == acknowledgement;
}

bool InstanceHandOver::listen(std::function<void(Request)> onRequest)
{
    if (m_server)
        return true;
    if (m_endpoint.isEmpty())
        return false;

    // Another start may be between its probe and its listen; the lock makes the two one step, so
    // of two starts at once exactly one listens and the other finds it live.
    QLockFile lock(m_lockPath);
    if (!lock.tryLock(static_cast<int>(replyWait.count())))
        return false;
    // With access options QLocalServer binds elsewhere and renames onto the path, which takes the
    // endpoint from a live instance without an error; hence the probe first.
    if (isHeld())
        return false;
    // Nobody answers, so whatever is there was left by a run that ended without cleaning up.
    QLocalServer::removeServer(m_endpoint);

    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_endpoint))
        return false;
    m_onRequest = std::move(onRequest);
    QLocalServer* const raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, raw, [this, raw] {
        while (QLocalSocket* socket = raw->nextPendingConnection())
            serve(socket);
    });
    m_server = std::move(server);
    return true;
}

bool InstanceHandOver::isHeld() const
{
    QLocalSocket probe;
    probe.connectToServer(m_endpoint);
    return probe.waitForConnected(static_cast<int>(replyWait.count()));
}

void InstanceHandOver::serve(QLocalSocket* socket)
{
    // The socket is a child of the server, so neither it nor what it triggers outlives this object.
    // Qt stops reading from the peer once this much is buffered.
    socket->setReadBufferSize(maximumRequestSize);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    QTimer::singleShot(replyWait, socket, drop);

    const auto readRequest = [this, socket, drop] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() >= maximumRequestSize)
                drop();
            return;
        }
        const QByteArray line = socket->readLine(maximumRequestSize + 1);
        Request request = Request::Show;
        if (line == resetPreviewsRequest) {
            request = Request::ResetPreviews;
        } else if (line != showRequest) {
            drop();
            return;
        }
        // One request per connection: whatever follows is not read.
        QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
        // Posted, so the callback runs from the event loop rather than inside the socket's
        // handling, and not at all once the server is gone.
        QMetaObject::invokeMethod(
            m_server.get(),
            [this, request] {
                if (m_onRequest)
                    m_onRequest(request);
            },
            Qt::QueuedConnection);
        socket->write(acknowledgement.data(), acknowledgement.size());
        socket->disconnectFromServer();
    };
    QObject::connect(socket, &QLocalSocket::readyRead, socket, readRequest);
    if (socket->bytesAvailable() > 0)
        readRequest();
}

} // namespace lumbra
