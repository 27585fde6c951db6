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

std::optional<InstanceHandOver::Reply>
InstanceHandOver::handOver(const Request& request, std::chrono::milliseconds wait, bool* sent) const
{
    return handOverTo(m_endpoint, request, wait, sent);
}

std::optional<InstanceHandOver::Reply> InstanceHandOver::handOverTo(const QString& endpoint,
                                                                    const Request& request,
                                                                    std::chrono::milliseconds wait,
                                                                    bool* sent)
{
    if (sent)
        *sent = false;
    if (endpoint.isEmpty())
        return std::nullopt;
    const QDeadlineTimer deadline(wait);
    QLocalSocket socket;
    socket.connectToServer(endpoint);
    if (!socket.waitForConnected(remainingMs(deadline)))
        return std::nullopt;
    socket.write(InstanceProtocol::encode(request));
    if (sent)
        *sent = true;
    // A listener that does not stop within the bound is no instance of this program.
    socket.setReadBufferSize(InstanceProtocol::maximumReplySize);
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() >= InstanceProtocol::maximumReplySize)
            return std::nullopt;
        if (!socket.waitForReadyRead(remainingMs(deadline)))
            return std::nullopt;
    }
    return InstanceProtocol::decodeReply(socket.readLine(InstanceProtocol::maximumReplySize + 1));
}

bool InstanceHandOver::listen(Handler handler)
{
    if (m_server)
        return true;
    if (m_endpoint.isEmpty())
        return false;

    // Another start may be between its probe and its listen; the lock makes the two one step, so
    // of two starts at once exactly one listens and the other finds it live.
    QLockFile lock(m_lockPath);
    if (!lock.tryLock(static_cast<int>(requestWait.count())))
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
    m_handler = std::move(handler);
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
    return probe.waitForConnected(static_cast<int>(requestWait.count()));
}

void InstanceHandOver::serve(QLocalSocket* socket)
{
    // The socket is a child of the server, so neither it nor what it triggers outlives this object.
    // Qt stops reading from the peer once this much is buffered.
    socket->setReadBufferSize(InstanceProtocol::maximumRequestSize);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // One bound for the request and, restarted, one for the answer: a peer that sends slowly or
    // does not read costs the running program one socket for that long, never a wait.
    auto* const bound = new QTimer(socket);
    bound->setSingleShot(true);
    QObject::connect(bound, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    bound->start(requestWait);

    const auto readRequest = [this, socket, bound] {
        if (!socket->canReadLine() && socket->bytesAvailable() < InstanceProtocol::maximumRequestSize)
            return;
        // One request per connection: whatever follows is not read.
        QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
        if (!socket->canReadLine()) {
            answer(socket, bound, {});
            return;
        }
        answer(socket, bound, socket->readLine(InstanceProtocol::maximumRequestSize + 1));
    };
    QObject::connect(socket, &QLocalSocket::readyRead, socket, readRequest);
    if (socket->bytesAvailable() > 0)
        readRequest();
}

void InstanceHandOver::answer(QLocalSocket* socket, QTimer* bound, const QByteArray& line)
{
    // Restarted for the answer once it is written.
    bound->stop();
    const bool legacy = line == showRequest || line == resetPreviewsRequest;
    std::optional<Request> request;
    QString error;
    if (legacy) {
        request.emplace();
        request->command = line == showRequest ? Request::Command::Show : Request::Command::ResetPreviews;
    } else if (line.isEmpty()) {
        error = InstanceProtocol::tr("The request is longer than %1 bytes.")
                    .arg(InstanceProtocol::maximumRequestSize);
    } else {
        request = InstanceProtocol::decodeRequest(line, error);
    }
    // Answered from the event loop rather than inside the socket's handling, and not at all once
    // the server or the peer is gone.
    QMetaObject::invokeMethod(
        socket,
        [this, socket, bound, request, error, legacy] {
            Reply reply = Reply::failure(error);
            if (request)
                reply = m_handler ? m_handler(*request) : Reply{};
            if (legacy) {
                socket->write(acknowledgement.data(), acknowledgement.size());
            } else {
                socket->write(InstanceProtocol::encode(reply));
            }
            // Handed to the system now: the handler may have asked the program to end, and the
            // answer must leave before the endpoint does.
            socket->flush();
            bound->start(requestWait);
            socket->disconnectFromServer();
        },
        Qt::QueuedConnection);
}

} // namespace lumbra
