/*
 * Tests how a second start of the program reaches the one already running over a local socket
 * named after a directory and a display. The running side listens in the test's thread and answers
 * from its event loop, while starting sides call handOver() in a thread of their own, or RawPeer
 * sends bytes of its choosing. The fixture notes which requests reach the handler, so a test can
 * check both what the asker was told and what was carried out. OtherUser forks a real process to
 * take either end under another user id.
 */
#include "app/InstanceHandOver.h"

#include "platform/LocalSocketAddress.h"
#include "platform/PublishedEndpoint.h"

#include <barrier>
#include <csignal>
#include <ctime>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "EventLoop.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

using namespace std::chrono_literals;

// Part of the endpoint's name, so a start reaches the running program only when it gives the same
// display.
const QString display = QStringLiteral(":0");

// What a crashed run leaves behind: a socket file that nobody accepts connections on.
void leaveStaleSocket(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that at least one zero of the cleared address remains behind the path as
    // its end.
    ASSERT_LT(static_cast<std::size_t>(encoded.size()), sizeof address.sun_path);
    std::copy(encoded.begin(), encoded.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Binding creates the file, and closing the descriptor does not remove it. As listen() is
    // never called, a later connect finds the file but is refused.
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));
}

using Request = InstanceHandOver::Request;
using Reply = InstanceHandOver::Reply;
using Command = Request::Command;

// For a command that needs no name or size; the other fields keep their defaults, so no deadline
// is set either.
Request requestOf(Command command)
{
    Request request;
    request.command = command;
    return request;
}

// A starting program in its own thread, since handOver() blocks while this thread's event loop
// must run for the listening side to answer.
std::optional<Reply> handOverFromAnotherThread(const QString& directory, const QString& display,
                                               std::chrono::milliseconds wait = InstanceHandOver::replyWait,
                                               const Request& request = {})
{
    // Written by the other thread and read here only after thread->wait(), so it needs no lock. It
    // stays empty when nothing was handed over.
    std::optional<Reply> reply;
    const std::unique_ptr<QThread> thread(
        QThread::create([&] { reply = InstanceHandOver(directory, display).handOver(request, wait); }));
    thread->start();
    // Polling keeps the listening side's events running. The two extra seconds let handOver()
    // reach its own time limit first, so that a timeout shows as an empty reply and not as a
    // failure here.
    EXPECT_TRUE(test::pollUntil([&] { return thread->isFinished(); }, wait + 2s));
    // Needed even after a failed poll: the thread writes to locals of this function, and a QThread
    // must not be destroyed while it runs.
    thread->wait();
    return reply;
}

// A peer that speaks the socket directly, to send what a starting program would not.
class RawPeer {
public:
    explicit RawPeer(const QString& endpoint)
    {
        QObject::connect(&m_socket, &QLocalSocket::readyRead, &m_socket,
                         [this] { m_received += m_socket.readAll(); });
        m_socket.connectToServer(endpoint);
        // Succeeds although the server lives in this same thread and cannot accept meanwhile: the
        // system completes the connection as soon as it is queued at the listening socket.
        m_connected = m_socket.waitForConnected(1000);
    }

    bool isConnected() const { return m_connected; }
    void send(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // False means the connection was still open at the deadline, which a test also uses to show
    // that a peer has not been given up yet.
    bool closedByServer(std::chrono::milliseconds deadline)
    {
        return test::pollUntil([this] { return m_socket.state() == QLocalSocket::UnconnectedState; },
                               deadline);
    }
    const QByteArray& received() const { return m_received; }

private:
    QLocalSocket m_socket;
    QByteArray m_received;
    bool m_connected = false;
};

class InstanceHandOverTest : public ::testing::Test {
protected:
    QString endpoint() const { return InstanceHandOver::serverName(m_dir.path(), display); }

    // The running program: listens, keeps the requests it answers and answers a list with
    // m_listed.
    std::unique_ptr<InstanceHandOver> startFirst()
    {
        // The caller has to keep the returned object, since the endpoint is given up with it. A
        // default Reply is a success without displays, which is what Show and ResetPreviews get.
        auto first = std::make_unique<InstanceHandOver>(m_dir.path(), display);
        EXPECT_TRUE(first->listen([this](const Request& request) {
            m_requests.push_back(request.command);
            if (request.command == Command::Show)
                ++m_shown;
            Reply reply;
            if (request.command == Command::List)
                reply.displays = m_listed;
            return reply;
        }));
        return first;
    }

    // Waits for the posted callbacks, then lets through anything else already posted, so a
    // request passed on twice shows as two.
    int shownAfterHandOver()
    {
        // The count runs on through a test unless it is reset, so this poll waits only for the
        // first show; later ones are delivered by processEvents() below.
        test::pollUntil([this] { return m_shown > 0; });
        QCoreApplication::processEvents();
        return m_shown;
    }

    QTemporaryDir m_dir;
    int m_shown = 0;
    std::vector<Command> m_requests;
    std::vector<InstanceProtocol::Display> m_listed;
};

TEST_F(InstanceHandOverTest, SecondStartHandsOverAndTheFirstShowsOnce)
{
    ASSERT_TRUE(m_dir.isValid());
    const auto first = startFirst();

    EXPECT_TRUE(handOverFromAnotherThread(m_dir.path(), display));
    EXPECT_EQ(shownAfterHandOver(), 1);

    EXPECT_TRUE(handOverFromAnotherThread(m_dir.path(), display));
    EXPECT_EQ(shownAfterHandOver(), 2);
}

TEST_F(InstanceHandOverTest, EachRequestIsAnsweredByTheRunningProgram)
{
    // The entry travels as text and is compared as a whole at the end, so a field lost or changed
    // on the way shows up.
    m_listed = {{QStringLiteral("id"),
                 QStringLiteral("Studio"),
                 1280,
                 720,
                 60,
                 true,
                 {},
                 QStringLiteral("S"),
                 QPoint(1920, 0)}};
    const auto first = startFirst();

    EXPECT_EQ(handOverFromAnotherThread(m_dir.path(), display, InstanceHandOver::replyWait,
                                        requestOf(Command::ResetPreviews)),
              Reply{});
    const std::optional<Reply> listed = handOverFromAnotherThread(
        m_dir.path(), display, InstanceHandOver::replyWait, requestOf(Command::List));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->displays, m_listed);
    EXPECT_TRUE(handOverFromAnotherThread(m_dir.path(), display));
    QCoreApplication::processEvents();
    // The handler has seen the requests in the order they were made, each once.
    EXPECT_EQ(m_requests, (std::vector<Command>{Command::ResetPreviews, Command::List, Command::Show}));
}

// Far more than the system takes in one send: the rest must follow from the event loop, and the
// connection stay open until it has.
TEST_F(InstanceHandOverTest, AnAnswerLargerThanTheSocketBufferArrivesWhole)
{
    // The names alone come to 2000 * 200 = 400000 characters.
    for (int i = 0; i < 2000; ++i)
        m_listed.push_back({QString::number(i), QString(200, u'n'), 1280, 720, 60, true, {}, {}, {}});
    Reply expected;
    expected.displays = m_listed;
    // Has to stay within the limit, as the starting side takes a longer answer for no reply at
    // all, and the test would then fail for another reason.
    ASSERT_LT(InstanceProtocol::encode(expected).size(), InstanceProtocol::maximumReplySize);
    const auto first = startFirst();

    const std::optional<Reply> listed = handOverFromAnotherThread(
        m_dir.path(), display, InstanceHandOver::replyWait, requestOf(Command::List));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->displays, m_listed);
}

// Starts from before the JSON requests still bring the window up, and reset the previews.
TEST_F(InstanceHandOverTest, TheOldRequestLinesAreStillAcknowledged)
{
    const auto first = startFirst();
    for (const QByteArrayView line :
         {InstanceHandOver::showRequest, InstanceHandOver::resetPreviewsRequest}) {
        RawPeer peer(endpoint());
        ASSERT_TRUE(peer.isConnected());
        peer.send(line.toByteArray());
        // Half the time after which a silent peer is dropped, so the connection was closed because
        // the request was answered.
        EXPECT_TRUE(peer.closedByServer(InstanceHandOver::requestWait / 2));
        // These lines get the bare acknowledgement and not a JSON reply, which an older start
        // could not read.
        EXPECT_EQ(peer.received(), InstanceHandOver::acknowledgement.toByteArray());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(m_requests, (std::vector<Command>{Command::Show, Command::ResetPreviews}));
}

TEST_F(InstanceHandOverTest, StartOnAnotherDisplayDoesNotHandOver)
{
    const auto first = startFirst();

    // Both differ from the running program's display, one in number and one in host, so they lead
    // to endpoints where nobody listens.
    EXPECT_FALSE(handOverFromAnotherThread(m_dir.path(), QStringLiteral(":1")));
    EXPECT_FALSE(handOverFromAnotherThread(m_dir.path(), QStringLiteral("host:0")));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_shown, 0);
}

TEST_F(InstanceHandOverTest, NobodyListeningMeansNoHandOver)
{
    // Can be called in this thread, as there is no listening side that would need the event loop.
    EXPECT_FALSE(InstanceHandOver(m_dir.path(), display).handOver());
    // Asking must not create anything. The System flag matters here: without it QDir leaves out
    // sockets, and a left one would go unnoticed.
    EXPECT_TRUE(
        QDir(m_dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

TEST_F(InstanceHandOverTest, EndpointLeftByACrashedRunIsReplaced)
{
    leaveStaleSocket(endpoint());

    // The file alone does not count as a running program: nobody accepts there, so the start is
    // told to go on by itself, and its listen() then replaces the file.
    EXPECT_FALSE(InstanceHandOver(m_dir.path(), display).handOver());
    const auto first = startFirst();
    ASSERT_TRUE(first->isListening());
    EXPECT_TRUE(handOverFromAnotherThread(m_dir.path(), display));
    EXPECT_EQ(shownAfterHandOver(), 1);
}

TEST_F(InstanceHandOverTest, LiveEndpointIsNotTaken)
{
    const auto first = startFirst();
    int secondShown = 0;
    {
        // In a scope of its own, so that it is destroyed before the hand-over below: an instance
        // that failed to listen must not take the first one's endpoint away with it.
        InstanceHandOver second(m_dir.path(), display);
        EXPECT_FALSE(second.listen([&](const Request&) {
            ++secondShown;
            return Reply{};
        }));
    }

    EXPECT_TRUE(handOverFromAnotherThread(m_dir.path(), display));
    EXPECT_EQ(shownAfterHandOver(), 1);
    EXPECT_EQ(secondShown, 0);
}

TEST_F(InstanceHandOverTest, OfTwoStartsAtOnceExactlyOneListens)
{
    // Over a stale endpoint both find nobody answering; without the lock both would replace it.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // Binding needs a free path, so from the second round on this also shows that the last
        // round's listener removed its socket when it was destroyed.
        leaveStaleSocket(endpoint());
        // The first barrier lets both threads listen at nearly the same moment. The second keeps
        // the winner alive until the loser has tried; otherwise the loser could find the endpoint
        // given up and listen too.
        std::barrier started(2);
        std::barrier listened(2);
        bool listening[2] = {false, false};
        const auto start = [&](int index) {
            InstanceHandOver instance(m_dir.path(), display);
            started.arrive_and_wait();
            // Each thread writes its own element, and both are read only after the threads have
            // been waited for.
            listening[index] = instance.listen([](const Request&) { return Reply{}; });
            // Both hold what they got until both have tried.
            listened.arrive_and_wait();
        };
        const std::unique_ptr<QThread> one(QThread::create(start, 0));
        const std::unique_ptr<QThread> other(QThread::create(start, 1));
        one->start();
        other->start();
        ASSERT_TRUE(one->wait(5000) && other->wait(5000));
        // Fails when both listen and also when neither does.
        EXPECT_NE(listening[0], listening[1]);
    }
}

TEST_F(InstanceHandOverTest, InstanceThatDoesNotAnswerIsNoHandOver)
{
    // The connection succeeds and is then left without an answer, so only the time limit of 200 ms
    // ends the wait.
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(endpoint()));

    EXPECT_FALSE(handOverFromAnotherThread(m_dir.path(), display, 200ms));
}

// The starting side bounds what it reads as well: an answer that is none is no hand-over.
TEST_F(InstanceHandOverTest, AnAnswerThatIsNoReplyIsNoHandOver)
{
    // In turn: the old line for requests that are not JSON, a reply of another protocol version,
    // and one byte more than a reply may have, without a line end.
    const QByteArray answers[] = {
        InstanceHandOver::acknowledgement.toByteArray(),
        "{\"v\":2,\"ok\":true}\n",
        QByteArray(InstanceProtocol::maximumReplySize + 1, 'x'),
    };
    for (const QByteArray& answer : answers) {
        SCOPED_TRACE(answer.left(20).toStdString());
        QLocalServer impostor;
        // listen() fails when the path already exists, so anything left there goes first.
        QLocalServer::removeServer(endpoint());
        ASSERT_TRUE(impostor.listen(endpoint()));
        QObject::connect(&impostor, &QLocalServer::newConnection, &impostor, [&] {
            while (QLocalSocket* socket = impostor.nextPendingConnection())
                socket->write(answer);
        });
        // The start may wait four times replyWait, and more than one of the four must be left
        // afterwards. A refusal therefore has to come within three, long before the wait would run
        // out.
        QDeadlineTimer deadline(InstanceHandOver::replyWait * 4);
        EXPECT_FALSE(handOverFromAnotherThread(m_dir.path(), display, InstanceHandOver::replyWait * 4));
        // Refused on reading it, not after waiting in vain.
        EXPECT_GT(deadline.remainingTime(), InstanceHandOver::replyWait.count());
    }
}

// A name and the bytes to send. The name becomes the last part of the test's name, where
// GoogleTest takes only letters, digits and underscores.
struct Garbage {
    const char* name;
    QByteArray bytes;
};

// GoogleTest finds this by the argument's namespace and uses it in its messages; without it the
// parameter would be printed as raw bytes of the object.
void PrintTo(const Garbage& garbage, std::ostream* out)
{
    *out << garbage.name;
}

// The fixture is a ::testing::Test already, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusedRequestTest : public InstanceHandOverTest, public ::testing::WithParamInterface<Garbage> {};

TEST_P(RefusedRequestTest, IsAnsweredWithAnErrorAndClosedAndDoesNothing)
{
    const auto first = startFirst();
    RawPeer peer(endpoint());
    ASSERT_TRUE(peer.isConnected());

    peer.send(GetParam().bytes);
    // Sooner than a silent peer is given up, so it is the bytes that were refused.
    EXPECT_TRUE(peer.closedByServer(InstanceHandOver::requestWait / 2));
    // Whatever was sent, the refusal is a well-formed JSON reply that carries a reason.
    const std::optional<Reply> reply = InstanceProtocol::decodeReply(peer.received());
    ASSERT_TRUE(reply) << peer.received().toStdString();
    EXPECT_FALSE(reply->ok);
    EXPECT_FALSE(reply->error.isEmpty());

    // The server serves on, and passes on only the real request.
    EXPECT_TRUE(handOverFromAnotherThread(m_dir.path(), display));
    EXPECT_EQ(shownAfterHandOver(), 1);
    // Counts every command and not just Show, so a refused line carried out as something else
    // would be found as well.
    EXPECT_EQ(m_requests.size(), 1u);
}

// Near misses of the old lines, JSON that lacks something or has the wrong version or form, and
// input beyond the size limit. EmbeddedNul gives its length of 6, since the array would otherwise
// end at the null. OversizedRequest is well formed except for its length, and FloodBeforeRequest
// ends in a valid line that must not be found behind the flood.
INSTANTIATE_TEST_SUITE_P(
    Garbage, RefusedRequestTest,
    ::testing::Values(Garbage{"Unknown", "hello\n"}, Garbage{"UpperCase", "SHOW\n"},
                      Garbage{"TrailingSpace", "show \n"}, Garbage{"LeadingSpace", " show\n"},
                      Garbage{"CarriageReturn", "show\r\n"}, Garbage{"Doubled", "showshow\n"},
                      Garbage{"EmbeddedNul", QByteArray("show\0\n", 6)}, Garbage{"EmptyLine", "\n"},
                      Garbage{"ResetWithoutItsDash", "reset previews\n"},
                      Garbage{"ResetAsOption", "--reset-previews\n"}, Garbage{"Acknowledgement", "ok\n"},
                      Garbage{"OtherVersion", "{\"v\":2,\"command\":\"show\"}\n"},
                      Garbage{"NoVersion", "{\"command\":\"show\"}\n"},
                      Garbage{"UnknownCommand", "{\"v\":1,\"command\":\"fly\"}\n"},
                      Garbage{"AddWithoutItsSize", "{\"v\":1,\"command\":\"add\",\"name\":\"A\"}\n"},
                      Garbage{"NotAnObject", "[\"show\"]\n"},
                      // No line within the limit, however much follows.
                      Garbage{"NoLineWithinLimit", QByteArray(InstanceProtocol::maximumRequestSize, 'x')},
                      Garbage{"OversizedRequest", "{\"v\":1,\"command\":\"remove\",\"name\":\"" +
                                                      QByteArray(InstanceProtocol::maximumRequestSize, 'a') +
                                                      "\"}\n"},
                      Garbage{"FloodBeforeRequest", QByteArray(100000, 'x') + "show\n"}),
    [](const ::testing::TestParamInfo<Garbage>& info) { return std::string(info.param.name); });

TEST_F(InstanceHandOverTest, OneRequestPerConnection)
{
    const auto first = startFirst();
    RawPeer peer(endpoint());
    ASSERT_TRUE(peer.isConnected());

    const QByteArray show = InstanceProtocol::encode(Request{});
    // All three go out in one write, so the later ones can already be waiting when the first is
    // answered. They must be dropped, not served in turn.
    peer.send(show + show + show);
    EXPECT_TRUE(peer.closedByServer(InstanceHandOver::requestWait / 2));
    EXPECT_EQ(InstanceProtocol::decodeReply(peer.received()), Reply{});
    EXPECT_EQ(shownAfterHandOver(), 1);
}

// A request that waited, unread, until its asker gave up (the program was stopped, or busy) is not
// carried out once its turn comes: the asker said it got no answer and may ask again.
TEST_F(InstanceHandOverTest, ARequestWhoseDeadlineHasPassedIsRefusedAndNotCarriedOut)
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Deadlines are milliseconds of the monotonic clock, which all processes of the machine share
    // and which setting the time does not move. For example, 12 s and 345678901 ns give 12 * 1000
    // + 345 = 12345.
    const std::int64_t nowMs = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    struct Case {
        const char* what;
        std::optional<std::int64_t> deadline;
        bool carriedOut;
    };
    // One millisecond late is late enough, a minute ahead leaves room for a slow machine, and a
    // request without a deadline is carried out.
    const Case cases[] = {
        {"long past", 0, false},
        {"just past", nowMs - 1, false},
        {"ahead", nowMs + 60000, true},
        {"none given", std::nullopt, true},
    };
    const auto first = startFirst();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_requests.clear();
        Request request = requestOf(Command::List);
        request.deadline = c.deadline;
        RawPeer peer(endpoint());
        ASSERT_TRUE(peer.isConnected());
        // Sent by a raw peer, so the deadline goes out just as the case has it.
        peer.send(InstanceProtocol::encode(request));
        EXPECT_TRUE(peer.closedByServer(InstanceHandOver::requestWait / 2));
        const std::optional<Reply> reply = InstanceProtocol::decodeReply(peer.received());
        ASSERT_TRUE(reply) << peer.received().toStdString();
        EXPECT_EQ(reply->ok, c.carriedOut) << reply->error.toStdString();
        QCoreApplication::processEvents();
        // The reply alone would not do: a late request must be refused and must not have reached
        // the handler either.
        EXPECT_EQ(m_requests.size(), c.carriedOut ? 1u : 0u);
    }
}

TEST_F(InstanceHandOverTest, UnfinishedRequestIsGivenUpWithoutHoldingUpOthers)
{
    const auto first = startFirst();
    RawPeer silent(endpoint());
    RawPeer partial(endpoint());
    ASSERT_TRUE(silent.isConnected() && partial.isConnected());

    // Without its last three bytes the request has no line end, so the server cannot tell that
    // nothing more will come.
    partial.send(InstanceProtocol::encode(requestOf(Command::List)).chopped(3));
    // Meanwhile another start is answered at once.
    QDeadlineTimer served(InstanceHandOver::requestWait);
    EXPECT_TRUE(handOverFromAnotherThread(m_dir.path(), display));
    EXPECT_FALSE(served.hasExpired());
    // Still open after the other start was served, so serving that one did not depend on dropping
    // this one first.
    EXPECT_FALSE(silent.closedByServer(0ms));
    // Cleared of the hand-over just made, so that anything counted from here on would come from
    // the two unfinished peers.
    m_shown = 0;
    m_requests.clear();

    EXPECT_TRUE(silent.closedByServer(InstanceHandOver::requestWait + 2s));
    EXPECT_TRUE(partial.closedByServer(InstanceHandOver::requestWait + 2s));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_shown, 0);
    // Dropped without a word, unlike a complete line that is refused, which gets an error reply.
    EXPECT_TRUE(partial.received().isEmpty());
}

TEST_F(InstanceHandOverTest, EndpointIsForTheUserAlone)
{
    const auto first = startFirst();

    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Checked first because a missing file has no permissions at all, and the comparison below
    // would then pass for nothing.
    ASSERT_TRUE(QFileInfo::exists(endpoint()));
    EXPECT_EQ(QFile::permissions(endpoint()) & others, QFileDevice::Permissions());
}

TEST_F(InstanceHandOverTest, EndpointStaysInItsDirectoryForAnyDisplay)
{
    // Path steps, an absolute path, an empty name, white space and characters beyond ASCII: the
    // display comes from outside, and none of this may lead the endpoint out of its directory.
    const QString displays[] = {
        QStringLiteral(":0"),
        QStringLiteral("host:10.0"),
        QStringLiteral("../../../etc/passwd"),
        QStringLiteral("/tmp/x"),
        QStringLiteral(".."),
        QStringLiteral(""),
        QStringLiteral("a b\t\n"),
        QString::fromUtf8("h\u00f6st:0 \U0001F600"),
        QStringLiteral("x.lock"),
    };
    const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    for (const QString& odd : displays) {
        SCOPED_TRACE(odd.toStdString());
        // A new directory for each display, so that the listing at the end shows what this one
        // instance made and nothing from the rounds before.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString name = InstanceHandOver::serverName(dir.path(), odd);
        const QFileInfo info(name);
        // Compared with the cleaned path, as the name is built from the directory in that form.
        EXPECT_EQ(info.absolutePath(), QDir::cleanPath(dir.path()));
        EXPECT_TRUE(safeName.match(info.fileName()).hasMatch()) << info.fileName().toStdString();

        InstanceHandOver instance(dir.path(), odd);
        EXPECT_EQ(instance.endpoint(), name);
        ASSERT_TRUE(instance.listen([](const Request&) { return Reply{}; }));
        // The endpoint is the one thing made, and it is made where the name says.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{info.fileName()});
    }
}

TEST_F(InstanceHandOverTest, AScreenNumberNamesTheSameDisplay)
{
    const QString dir = m_dir.path();
    // In an X display name the part after the dot is the screen. All screens belong to one server,
    // so a start on any of them has to find the same running program.
    EXPECT_EQ(InstanceHandOver::serverName(dir, QStringLiteral(":0.0")),
              InstanceHandOver::serverName(dir, QStringLiteral(":0")));
    EXPECT_EQ(InstanceHandOver::serverName(dir, QStringLiteral("host:10.1")),
              InstanceHandOver::serverName(dir, QStringLiteral("host:10")));
    EXPECT_NE(InstanceHandOver::serverName(dir, QStringLiteral(":1")),
              InstanceHandOver::serverName(dir, QStringLiteral(":0")));
}

// The kernel would take a path cut off to fit the socket address, which names another file: here
// a listener that is no instance of this program. A runtime folder that long still gets requests
// through, at an abstract name of this user's.
TEST_F(InstanceHandOverTest, AnEndpointTooLongForASocketAddressIsAnAbstractNameNotACutOffPath)
{
    // One byte of sun_path is kept for the zero at the end. With the usual 108 bytes on Linux this
    // is 107.
    constexpr qsizetype addressRoom = sizeof(sockaddr_un::sun_path) - 1;
    // Makes the directory's path 12 bytes shorter than the room. With 107 bytes and a temporary
    // directory of 20 characters, the name gets 107 - 12 - 20 - 1 = 74, and the whole is 20 + 1 +
    // 74 = 95.
    const qsizetype nameRoom = addressRoom - 12 - QDir::cleanPath(m_dir.path()).size() - 1;
    ASSERT_GT(nameRoom, 0) << "the temporary directory's path is too long for this test";
    const QString directory = QDir::cleanPath(m_dir.path()) + u'/' + QString(nameRoom, u'd');
    ASSERT_TRUE(QDir().mkpath(directory));
    // The path the endpoint would have if it fitted. It is 26 characters longer than the
    // directory: 95 + 26 = 121, which is more than 107.
    const QString path = QDir::cleanPath(directory) + QStringLiteral("/lumbra-instance-_0.socket");
    ASSERT_GT(QFile::encodeName(path).size(), addressRoom);
    // What a cut-off address would name: the directory and the first 12 characters after it,
    // "/lumbra-inst". It still lies in the directory, so a listener can really be put there.
    const QString cutOff = QString::fromUtf8(QFile::encodeName(path).left(addressRoom));
    ASSERT_TRUE(cutOff.startsWith(directory + u'/'));
    const QByteArray encodedCutOff = QFile::encodeName(cutOff);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(encodedCutOff.begin(), encodedCutOff.end(), address.sun_path);
    // Non-blocking, so that the accept() near the end returns at once when nobody has connected.
    const int other = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::bind(other, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // With a queue, a wrong connection would succeed and wait here to be found by that accept().
    ASSERT_EQ(::listen(other, 8), 0);

    // The leading @ marks an abstract name, which belongs to no file. The user's id is part of it
    // because such names are shared by all users of the machine, while a runtime folder is one
    // user's own.
    const QString endpoint = InstanceHandOver::serverName(directory, display);
    EXPECT_TRUE(endpoint.startsWith(QStringLiteral("@lumbra-%1-").arg(::geteuid())))
        << endpoint.toStdString();
    // Particular to the folder and the display, as the path would have been.
    EXPECT_NE(endpoint, InstanceHandOver::serverName(directory + u'e', display));
    EXPECT_NE(endpoint, InstanceHandOver::serverName(directory, QStringLiteral(":1")));
    EXPECT_EQ(endpoint, InstanceHandOver::serverName(directory, QStringLiteral(":0.0")));
    {
        // The scope ends the instance before the next one tries to listen, which shows that the
        // name is free again.
        InstanceHandOver instance(directory, display);
        EXPECT_EQ(instance.endpoint(), endpoint);
        ASSERT_TRUE(instance.listen([this](const Request& request) {
            m_requests.push_back(request.command);
            return Reply{};
        }));
        // The running program publishes it; a start reads it back from there.
        EXPECT_EQ(PublishedEndpoint::accept(endpoint.toUtf8()), endpoint);
        EXPECT_TRUE(handOverFromAnotherThread(directory, display));
        QCoreApplication::processEvents();
        EXPECT_EQ(m_requests, std::vector<Command>{Command::Show});
        // An abstract name that is in use is refused to a second instance just like a live socket
        // file.
        InstanceHandOver second(directory, display);
        EXPECT_FALSE(second.listen([](const Request&) { return Reply{}; }));
    }
    // Given up with the object: the next start takes it.
    EXPECT_TRUE(InstanceHandOver(directory, display).listen([](const Request&) { return Reply{}; }));
    // Nobody connected to the other listener.
    EXPECT_LT(::accept(other, nullptr, nullptr), 0);
    ::close(other);
    // The only entry is the other listener's socket: listening at the abstract name has put
    // nothing in the folder.
    EXPECT_EQ(
        QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{QFileInfo(cutOff).fileName()});
}

// A process of another user, for as long as this object lives: it listens at \a endpoint (an
// abstract name) and answers every connection as a running program would, or it connects there
// and sends a request.
class OtherUser {
public:
    enum class Role { Listen, Ask };

    OtherUser(Role role, const QString& endpoint)
    {
        // Made before the fork: the child calls nothing but the system.
        const std::optional<LocalSocketAddress> address = LocalSocketAddress::of(endpoint);
        // Encoded here because it allocates memory. A forked child has only the calling thread,
        // and a lock that another thread held at that moment would never be released in it.
        const QByteArray answer = InstanceProtocol::encode(Reply{});
        const QByteArray request = InstanceProtocol::encode(Request{});
        int ready[2];
        // On failure m_pid stays at -1 and m_ready false, so isReady() tells the test and the
        // destructor has nothing to end.
        if (!address || ::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            // The group goes first: once the user id is given up, the process no longer has the
            // right to change its group. The exit statuses 2, 3 and 4 each stand for a step that
            // failed.
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(2);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0)
                ::_exit(3);
            if (role == Role::Listen) {
                if (::bind(fd, address->data(), address->size()) != 0 || ::listen(fd, 8) != 0)
                    ::_exit(4);
                (void)!::write(ready[1], "r", 1);
                // Runs until the destructor kills the process. What it sends is a valid success
                // reply, so a start that did not check who it talks to would take it for the
                // running program.
                for (;;) {
                    const int peer = ::accept(fd, nullptr, nullptr);
                    ::send(peer, answer.constData(), answer.size(), MSG_NOSIGNAL);
                    ::close(peer);
                }
            }
            const int connected = ::connect(fd, address->data(), address->size());
            // Refused, it may find the connection closed before it writes: no SIGPIPE for that.
            ::send(fd, request.constData(), request.size(), MSG_NOSIGNAL);
            char told[256];
            // Blocks until the server answers or closes; closing without an answer gives 0.
            const ssize_t got = connected == 0 ? ::read(fd, told, sizeof told) : -1;
            // What it was told, as its status: nothing (0) is what it should get.
            ::_exit(got > 0 ? 10 : 0);
        }
        ::close(ready[1]);
        char byte = 0;
        // A listener is ready once its byte arrives, which it writes after listen(). As the parent
        // has closed its own writing end, a child that exits early ends this read with 0 bytes,
        // not a hang. An asker has nothing to wait for.
        m_ready = role == Role::Ask || (m_pid > 0 && ::read(ready[0], &byte, 1) == 1);
        ::close(ready[0]);
    }
    ~OtherUser()
    {
        // The check matters: kill() with -1 would signal every process it may reach. Waiting
        // afterwards collects the child and makes sure its socket, and with it the abstract name,
        // is gone.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // A copy would end and collect the same child a second time.
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    bool isReady() const { return m_ready; }
    // The status it ended with; nothing while it runs after \a wait.
    std::optional<int> status(std::chrono::milliseconds wait)
    {
        int status = 0;
        // Does not block, so the poll can keep this thread's events running; the server that the
        // child is asking lives here.
        const bool ended = test::pollUntil([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, wait);
        // A child ended by a signal has no exit status and gives nothing as well.
        if (!ended || !WIFEXITED(status))
            return std::nullopt;
        // Already collected, so the destructor must not signal this id, which the system may have
        // given to another process.
        m_pid = -1;
        return WEXITSTATUS(status);
    }

private:
    static constexpr uid_t nobody = 65534;
    pid_t m_pid = -1;
    bool m_ready = false;
};

// An abstract name has no mode to keep others out: each end checks who the other runs as.
TEST_F(InstanceHandOverTest, AtAnAbstractNameNeitherEndTalksToAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    // The last part alone has 120 characters, more than a socket address holds, so the endpoint
    // has to be an abstract name wherever the temporary directory is.
    const QString directory = QDir::cleanPath(m_dir.path()) + u'/' + QString(120, u'd');
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString endpoint = InstanceHandOver::serverName(directory, display);
    ASSERT_TRUE(endpoint.startsWith(u'@'));
    {
        // Another user took the name first: it is told nothing, and no start is served there.
        OtherUser squatter(OtherUser::Role::Listen, endpoint);
        ASSERT_TRUE(squatter.isReady());
        // Starts as true, so the check below passes only if handOver() itself reports that nothing
        // was sent.
        bool sent = true;
        std::optional<Reply> reply;
        const std::unique_ptr<QThread> thread(QThread::create(
            [&] { reply = InstanceHandOver(directory, display).handOver(Request{}, 500ms, &sent); }));
        thread->start();
        // A plain wait is enough: the other end is a process of its own and needs no event loop
        // here.
        ASSERT_TRUE(thread->wait(5000));
        EXPECT_FALSE(reply);
        EXPECT_FALSE(sent);
        EXPECT_FALSE(InstanceHandOver(directory, display).listen([](const Request&) { return Reply{}; }));
    }

    // Can listen now, as the squatter was killed and waited for at the end of its scope, which set
    // the name free.
    const auto first = std::make_unique<InstanceHandOver>(directory, display);
    ASSERT_TRUE(first->listen([this](const Request& request) {
        m_requests.push_back(request.command);
        return Reply{};
    }));
    OtherUser asker(OtherUser::Role::Ask, endpoint);
    // 0 means the asker read nothing before its connection was closed; an answer would have made
    // it 10.
    EXPECT_EQ(asker.status(3s), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_requests.empty());
}

TEST_F(InstanceHandOverTest, NoUsableDirectoryMeansNoEndpoint)
{
    // A relative path would name a different place for each working directory, so it counts as no
    // directory, like the empty one.
    for (const QString& directory : {QString(), QStringLiteral("relative/dir")}) {
        SCOPED_TRACE(directory.toStdString());
        InstanceHandOver instance(directory, display);
        EXPECT_TRUE(instance.endpoint().isEmpty());
        EXPECT_FALSE(instance.listen([](const Request&) { return Reply{}; }));
        // Without an endpoint a start finds no running program and goes on by itself.
        EXPECT_FALSE(instance.handOver());
    }
}

} // namespace
} // namespace lumbra
