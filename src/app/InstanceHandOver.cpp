#include "app/InstanceHandOver.h"

#include "model/FileLock.h"

#include <algorithm>
#include <ctime>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include "app/LocalConnection.h"
#include "platform/LocalSocketAddress.h"
#include "app/LocalSocketClient.h"
#include "app/LocalSocketServer.h"
#include "model/LogCategories.h"
#include "platform/PublishedEndpoint.h"
#include "platform/QtScheduler.h"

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

// The socket for \a base: a file beside the lock, or, where that path is too long for a socket
// address, an abstract name of this user's, as particular to the base as the path would be.
QString socketFor(const QString& base)
{
    const QString file = base + socketSuffix;
    if (LocalSocketAddress::of(file))
        return file;
    const QByteArray digest = QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Sha256).toHex();
    return PublishedEndpoint::abstractPrefix() + digest.left(PublishedEndpoint::abstractDigestSize);
}

// The clock a request's deadline is on: the system's monotonic one, the same in every process of
// the machine, so that it means the same to the asker and to the one that answers.
std::int64_t monotonicMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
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
    m_endpoint = socketFor(base);
    m_lockPath = base + lockSuffix;
}

InstanceHandOver::~InstanceHandOver() = default;

QString InstanceHandOver::serverName(const QString& directory, const QString& display)
{
    const QString base = endpointBase(directory, display);
    return base.isEmpty() ? QString() : socketFor(base);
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
    Request dated = request;
    // A running program that takes the request up only after this has given up does not carry
    // it out: the asker has already said it got no answer, and may ask again.
    if (!dated.deadline)
        dated.deadline = monotonicMilliseconds() + wait.count();
    LocalSocketClient client{QDeadlineTimer(wait)};
    if (!client.connectTo(endpoint))
        return std::nullopt;
    if (sent)
        *sent = true;
    if (!client.send(InstanceProtocol::encode(dated)))
        return std::nullopt;
    // A listener that does not stop within the bound is no instance of this program.
    const std::optional<QByteArray> line = client.readLine(InstanceProtocol::maximumReplySize);
    if (!line)
        return std::nullopt;
    return InstanceProtocol::decodeReply(*line);
}

bool InstanceHandOver::listen(Handler handler)
{
    if (m_server)
        return true;
    // A path cut off to fit the socket address would name another file.
    if (m_endpoint.isEmpty() || !LocalSocketAddress::of(m_endpoint))
        return false;

    // Another start may be between its probe and its listen; the lock makes the two one step, so
    // of two starts at once exactly one listens and the other finds it live.
    const std::unique_ptr<FileLock> lock = FileLock::acquire(m_lockPath, requestWait);
    if (!lock)
        return false;
    // Removing the file below would take the endpoint from a live instance without an error;
    // hence the probe first.
    if (isHeld())
        return false;
    // Nobody answers, so whatever is there was left by a run that ended without cleaning up.
    // An abstract name goes with the socket that had it.
    const bool abstract = m_endpoint.startsWith(u'@');
    if (!abstract)
        QFile::remove(m_endpoint);

    if (!m_scheduler)
        m_scheduler = std::make_unique<QtScheduler>();
    std::unique_ptr<LocalSocketServer> server = LocalSocketServer::listen(m_endpoint, *m_scheduler);
    if (!server) {
        // Another user may hold the abstract name; nothing of this user's is there to replace.
        qCWarning(lcInstance) << "cannot take requests at" << m_endpoint << ":" << qt_error_string(errno);
        return false;
    }
    if (abstract)
        qCInfo(lcInstance) << "the runtime folder's path is too long for a socket; taking requests at"
                           << m_endpoint << "instead, from this user alone";
    m_handler = std::move(handler);
    QObject::connect(server.get(), &LocalSocketServer::connected, server.get(),
                     [this](LocalConnection* connection) { serve(connection); });
    m_server = std::move(server);
    return true;
}

bool InstanceHandOver::isHeld() const
{
    LocalSocketClient probe{QDeadlineTimer(requestWait)};
    return probe.connectTo(m_endpoint);
}

void InstanceHandOver::serve(LocalConnection* connection)
{
    // The connection is a child of the server, so neither it nor what it triggers outlives this
    // object. It stops reading from the peer once this much is buffered.
    connection->setReadLimit(InstanceProtocol::maximumRequestSize);
    QObject::connect(connection, &LocalConnection::disconnected, connection, &QObject::deleteLater);
    // One bound for the request and, restarted, one for the answer: a peer that sends slowly or
    // does not read costs the running program one socket for that long, never a wait.
    auto* const bound = new QTimer(connection);
    bound->setSingleShot(true);
    QObject::connect(bound, &QTimer::timeout, connection, &LocalConnection::abort);
    bound->start(requestWait);

    QObject::connect(connection, &LocalConnection::readyRead, connection, [this, connection, bound] {
        const QByteArray& received = connection->received();
        const qsizetype end = received.indexOf('\n');
        if (end < 0 && received.size() < InstanceProtocol::maximumRequestSize)
            return;
        // One request per connection: whatever follows is not read.
        QObject::disconnect(connection, &LocalConnection::readyRead, nullptr, nullptr);
        connection->stopReading();
        answer(connection, bound, end < 0 ? QByteArray() : received.left(end + 1));
    });
}

void InstanceHandOver::answer(LocalConnection* connection, QTimer* bound, const QByteArray& line)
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
    } else if (Result<Request> decoded = InstanceProtocol::decodeRequest(line)) {
        request = std::move(decoded.value());
    } else {
        error = decoded.reason();
    }
    // Answered from the event loop rather than inside the connection's handling, and not at all
    // once the server or the peer is gone.
    QMetaObject::invokeMethod(
        connection,
        [this, connection, bound, request, error, legacy] {
            Reply reply = Reply::failure(error);
            if (request && request->deadline && monotonicMilliseconds() >= *request->deadline)
                reply = Reply::failure(
                    InstanceProtocol::tr("The request came after its sender had stopped waiting for the "
                                         "answer, so it was not carried out."));
            else if (request)
                reply = m_handler ? m_handler(*request) : Reply{};
            // Handed to the system now, as far as it takes it: the handler may have asked the
            // program to end, and the answer must leave before the endpoint does.
            if (legacy) {
                connection->write(acknowledgement);
            } else {
                connection->write(InstanceProtocol::encode(reply));
            }
            bound->start(requestWait);
            connection->closeWhenSent();
        },
        Qt::QueuedConnection);
}

} // namespace lumbra
