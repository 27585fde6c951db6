/*
 * Exercises SwaySocket against a listening Unix socket held by the test itself, all in one thread.
 * Each test that reaches a server creates it first, connects, accepts, and queues the server's
 * bytes or hang-up before it calls ask, so that call finds its answer already waiting. The cases
 * cover an event that arrives ahead of a reply, three ways a connection fails for good, and a path
 * where nothing listens.
 */
#include "platform/sway/SwaySocket.h"
#include "platform/sway/I3IpcFrame.h"

#include <cstring>
#include <functional>

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

// A listening socket at a path, standing in for sway: what it sends is written before the client
// asks, so the tests need no thread of their own.
class FakeSwayServer {
public:
    explicit FakeSwayServer(const QString& path) : m_path(path)
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed above, so the path copied without its terminator still ends in a
        // null byte.
        const QByteArray encoded = path.toLocal8Bit();
        std::memcpy(address.sun_path, encoded.constData(), encoded.size());
        ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4);
    }
    ~FakeSwayServer()
    {
        // A peer of -1 means there is no client to close, either because none was accepted or
        // because hangUp closed it already.
        if (m_peer >= 0)
            ::close(m_peer);
        ::close(m_listener);
    }
    /// The client that connected last.
    void accept() { m_peer = ::accept(m_listener, nullptr, nullptr); }
    void send(const QByteArray& bytes)
    {
        // ASSERT_EQ returns from this helper alone: a short write marks the test as failed, but
        // the test's body goes on.
        ASSERT_EQ(::write(m_peer, bytes.constData(), bytes.size()), bytes.size());
    }
    void hangUp()
    {
        ::close(m_peer);
        m_peer = -1;
    }
    /// What the client sent, as far as it is there.
    QByteArray received()
    {
        char buffer[4096];
        // Without MSG_DONTWAIT, a client that sent nothing would block the test's only thread;
        // here that case gives an empty array.
        const ssize_t n = ::recv(m_peer, buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }

private:
    QString m_path;
    int m_listener = -1;
    int m_peer = -1;
};

class SwaySocketTest : public ::testing::Test {
protected:
    QTemporaryDir m_folder;
    // Declared after m_folder because its initialiser asks that folder for the path, and members
    // are initialised in order of declaration.
    const QString m_path = m_folder.filePath(QStringLiteral("sway-ipc.sock"));
};

TEST_F(SwaySocketTest, AsksInI3IpcFramingAndKeepsEventsThatComeBeforeTheReply)
{
    FakeSwayServer sway(m_path);
    Result<std::unique_ptr<SwaySocket>> socket = SwaySocket::connect(m_path);
    ASSERT_TRUE(socket) << socket.reason().toStdString();
    // connect has returned already, since the kernel completes a connection once it is in the
    // listener's backlog, so this finds it waiting.
    sway.accept();
    EXPECT_EQ(socket.value()->peerPid(), ::getpid());
    // The event frame goes first in the stream, so ask has to set it aside to reach the type 7
    // reply, and readEvents must hand it out afterwards.
    sway.send(I3IpcFrame::encode(I3IpcFrame::eventBit | 3, R"({"change": "unspecified"})") +
              I3IpcFrame::encode(7, R"({"major": 1, "minor": 10})"));

    const Result<QJsonDocument> reply = socket.value()->ask(SwayMessage::GetVersion);
    ASSERT_TRUE(reply) << reply.reason().toStdString();
    EXPECT_EQ(reply.value().object().value(QStringLiteral("minor")).toInt(), 10);
    EXPECT_EQ(sway.received(), I3IpcFrame::encode(7, ""));
    const std::vector<I3IpcFrame> events = socket.value()->readEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, I3IpcFrame::eventBit | 3);
}

TEST_F(SwaySocketTest, ASocketThatIsGoneOrAnswersWrongSaysSoAndEveryLaterRequestFailsAtOnce)
{
    // Each act leaves a different failure for ask to find: an end of stream, a well-formed frame
    // of type 3 where type 7 was asked for, and bytes that are no frame.
    const struct {
        const char* what;
        std::function<void(FakeSwayServer&)> act;
        const char* words;
    } cases[] = {
        {"closed", [](FakeSwayServer& s) { s.hangUp(); }, "is gone: sway closed it"},
        {"another request's reply", [](FakeSwayServer& s) { s.send(I3IpcFrame::encode(3, "[]")); },
         "is gone: sway answered another request"},
        {"not i3 ipc", [](FakeSwayServer& s) { s.send(QByteArray("HTTP/1.1 200 OK\r\n\r\n")); },
         "is gone: what came through is not sway's IPC"},
    };
    for (const auto& c : cases) {
        // Closing a Unix socket leaves its file behind, and bind fails on a path that exists, so
        // the previous round's file has to go first.
        QFile::remove(m_path);
        FakeSwayServer sway(m_path);
        Result<std::unique_ptr<SwaySocket>> socket = SwaySocket::connect(m_path);
        ASSERT_TRUE(socket) << c.what;
        sway.accept();
        c.act(sway);
        const Result<QJsonDocument> reply = socket.value()->ask(SwayMessage::GetVersion);
        ASSERT_FALSE(reply) << c.what;
        EXPECT_TRUE(reply.reason().contains(QString::fromUtf8(c.words)))
            << c.what << ": " << reply.reason().toStdString();
        EXPECT_TRUE(reply.reason().contains(m_path)) << c.what;
        EXPECT_TRUE(socket.value()->gone()) << c.what;
        // A different message gives the very same reason, so the first failure is remembered
        // rather than worked out again.
        EXPECT_EQ(socket.value()->ask(SwayMessage::GetOutputs).reason(), reply.reason()) << c.what;
    }
}

TEST_F(SwaySocketTest, NoSocketAtThePathIsToldWithThePath)
{
    const Result<std::unique_ptr<SwaySocket>> socket = SwaySocket::connect(m_path);
    ASSERT_FALSE(socket);
    EXPECT_TRUE(
        socket.reason().startsWith(QStringLiteral("sway's IPC socket %1 cannot be reached").arg(m_path)))
        << socket.reason().toStdString();
    EXPECT_FALSE(SwaySocket::connect(QString()));
}

} // namespace
} // namespace lumbra
