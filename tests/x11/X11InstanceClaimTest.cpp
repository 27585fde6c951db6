/*
 * Plays several programs against a live X server from one process, each on its own connection, to
 * check who may hold the single-instance claim and which endpoint the others are given. A test
 * takes the claim with claim(), hands out a socket path with publish(), and reads the result back
 * through a second object. Foreign clients own the same selection and write the same property with
 * plain xcb calls. The fixture insists on a free claim first, because the tests share the
 * display's selection. Where a holder must answer a loss, an application object has to exist and
 * its event loop has to run.
 */
#include "platform/x11/X11InstanceClaim.h"

#include "platform/PublishedEndpoint.h"
#include "platform/x11/XcbConnection.h"

#include "EventLoop.h"
#include "TestApplication.h"
#include "X11Session.h"

#include <algorithm>
#include <barrier>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumbra;
using State = InstanceClaim::State;

namespace {

// Each call opens a connection of its own, so two claims in one test are two separate clients to
// the server. The claim takes over the connection; null means that none could be opened.
std::unique_ptr<X11InstanceClaim> newClaim()
{
    auto connection = XcbConnection::open(nullptr);
    return connection ? std::make_unique<X11InstanceClaim>(std::move(connection)) : nullptr;
}

class X11InstanceClaimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMBRA_REQUIRE_X11_SESSION();
        ASSERT_TRUE(m_dir.isValid());
        // A real socket of this user, as a running program's endpoint is.
        m_endpoint = m_dir.filePath(QStringLiteral("endpoint.socket"));
        ASSERT_TRUE(m_server.listen(m_endpoint));
        // The temporary claim is gone at the end of this statement, so the check itself holds
        // nothing when the test body starts.
        ASSERT_EQ(newClaim()->look().state, State::Free) << "a claim is held on the test session";
    }

    // Another client, no instance of the program, takes the selection with a window that
    // publishes \a endpoint; it holds it for as long as the connection lives.
    static std::unique_ptr<XcbConnection> takeSelection(const QByteArray& endpoint)
    {
        auto client = XcbConnection::open(nullptr);
        if (!client)
            return nullptr;
        xcb_connection_t* const c = client->get();
        const xcb_window_t window = xcb_generate_id(c);
        // The window is never mapped: it is there to own the selection and to carry the property.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, client->root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Written before the selection is taken, so that whoever looks up the new owner already
        // finds the endpoint on its window. The server handles the requests of one connection in
        // order.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window,
                            client->intern(X11InstanceClaim::endpointProperty), client->intern("UTF8_STRING"),
                            8, static_cast<std::uint32_t>(endpoint.size()), endpoint.constData());
        // With the current time the server cannot drop the request as outdated. Waiting for its
        // result also means that the window and property requests before it have been handled when
        // this returns.
        if (!client->succeeded(xcb_set_selection_owner_checked(
                c, window, client->intern(X11InstanceClaim::selectionName(client->screenNumber())),
                XCB_CURRENT_TIME)))
            return nullptr;
        return client;
    }

    // Declared before the server and so destroyed after it: the socket closes before its directory
    // is removed.
    QTemporaryDir m_dir;
    QLocalServer m_server;
    QString m_endpoint;
};

// Any client may take the selection; the running program takes it back, so that a start finds it
// again, also when the selection is taken once more at once.
TEST_F(X11InstanceClaimTest, ASelectionTakenByAnotherClientIsTakenBack)
{
    // The holder hears of the loss from its event loop.
    const test::TestApplication<QCoreApplication> app;
    const auto holder = newClaim();
    const auto start = newClaim();
    ASSERT_TRUE(holder && start);
    ASSERT_EQ(holder->claim().state, State::Won);
    ASSERT_TRUE(holder->publish(m_endpoint));
    // The first thief goes at the end of its round, when the holder has the selection back. The
    // second round then robs a holder that has just retaken it.
    for (int theft = 0; theft < 2; ++theft) {
        SCOPED_TRACE(theft);
        // Kept until the round ends. If the connection closed at once, the selection would merely
        // fall free instead of being taken back from a living owner.
        const auto thief = takeSelection("");
        ASSERT_TRUE(thief);
        // No event loop has run since the theft, so the holder has not answered yet and the
        // thief's window is what is read.
        ASSERT_EQ(start->look().endpoint, QString());
        // The limit covers the holder's own pause before a retake, with three seconds of slack on
        // top.
        EXPECT_TRUE(test::pollUntil([&] { return start->look().endpoint == m_endpoint; },
                                    X11InstanceClaim::retakePause + std::chrono::seconds(3)));
    }
    EXPECT_EQ(holder->look().state, State::Won);
}

// Another run that won while the selection was free publishes an endpoint of this user's, to
// which starts go: taking the selection from it would start a fight between the two.
TEST_F(X11InstanceClaimTest, AnOwnerThatPublishesAnEndpointOfThisUserIsLeftAlone)
{
    const test::TestApplication<QCoreApplication> app;
    QLocalServer otherRun;
    const QString otherEndpoint = m_dir.filePath(QStringLiteral("other-run.socket"));
    // A path is passed on only when a socket of this user is there, so the other run needs one
    // that really listens.
    ASSERT_TRUE(otherRun.listen(otherEndpoint));
    const auto holder = newClaim();
    const auto start = newClaim();
    ASSERT_TRUE(holder && start);
    ASSERT_EQ(holder->claim().state, State::Won);
    ASSERT_TRUE(holder->publish(m_endpoint));

    const auto other = takeSelection(otherEndpoint.toUtf8());
    ASSERT_TRUE(other);
    // Long enough for the holder to hear of the loss and answer it.
    test::runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(start->look().endpoint, otherEndpoint);
    // The holder won earlier and never gave up, yet it reports the loss: the state follows the
    // selection's present owner, not the result of the earlier claim().
    EXPECT_EQ(holder->look().state, State::HeldByOther);
}

// A start cannot reach another user's program, however long it tries: it is told whose it is.
TEST_F(X11InstanceClaimTest, AnEndpointOfAnotherUserIsToldAsTheirs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a socket of another user";
    // The test runs as root here, so an id other than 0 makes the socket someone else's.
    constexpr unsigned nobody = 65534;
    QLocalServer theirs;
    const QString path = m_dir.filePath(QStringLiteral("theirs.socket"));
    ASSERT_TRUE(theirs.listen(path));
    // Only the file's owner changes; this process still listens on the socket. The refusal below
    // therefore comes from the ownership.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);

    const auto start = newClaim();
    const auto other = takeSelection(path.toUtf8());
    ASSERT_TRUE(start && other);
    const InstanceClaim::Standing standing = start->look();
    EXPECT_EQ(standing.state, State::HeldByOther);
    EXPECT_EQ(standing.endpoint, QString());
    EXPECT_EQ(standing.otherUser, nobody);

    // Takes the selection from the client above, which is still connected. The same start object
    // must now report the new endpoint and no other user, so nothing of its earlier answer may
    // linger.
    const auto mine = takeSelection(m_endpoint.toUtf8());
    ASSERT_TRUE(mine);
    EXPECT_EQ(start->look().endpoint, m_endpoint);
    EXPECT_EQ(start->look().otherUser, std::nullopt);
}

TEST_F(X11InstanceClaimTest, FirstWinsAndTheSecondFindsItsEndpointOncePublished)
{
    const auto first = newClaim();
    const auto second = newClaim();
    ASSERT_TRUE(first && second);

    EXPECT_EQ(first->claim().state, State::Won);
    // Between the winner's claim() and its publish() a second start learns that the claim is held
    // but gets no endpoint, so it has to ask again.
    const InstanceClaim::Standing early = second->claim();
    EXPECT_EQ(early.state, State::HeldByOther);
    EXPECT_TRUE(early.endpoint.isEmpty()) << early.endpoint.toStdString();
    // A claim that did not win cannot publish, and so cannot put its own endpoint in place of the
    // winner's.
    EXPECT_FALSE(second->publish(m_endpoint));

    ASSERT_TRUE(first->publish(m_endpoint));
    // Claiming again after a loss works as another lookup. The last check of this test shows that
    // it took nothing from the winner.
    const InstanceClaim::Standing later = second->claim();
    EXPECT_EQ(later.state, State::HeldByOther);
    EXPECT_EQ(later.endpoint, m_endpoint);
    EXPECT_EQ(second->look().endpoint, m_endpoint);
    EXPECT_EQ(first->look().state, State::Won);
}

TEST_F(X11InstanceClaimTest, OfClaimsAtOnceExactlyOneWins)
{
    constexpr int claimants = 6;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Lives inside the round, so the winner's hold ends with it. A winner kept from round to
        // round would leave later rounds with nobody to win.
        std::vector<std::unique_ptr<X11InstanceClaim>> claims;
        // The connections are opened before the threads start, which leaves claim() as the only
        // thing they race on.
        for (int i = 0; i < claimants; ++i)
            claims.push_back(newClaim());
        std::barrier ready(claimants);
        std::vector<State> states(claimants);
        std::vector<std::thread> threads;
        for (int i = 0; i < claimants; ++i) {
            threads.emplace_back([&, i] {
                ready.arrive_and_wait();
                // Each thread writes just its own element, and the elements are read after join(),
                // so no lock is needed.
                states[i] = claims[i]->claim().state;
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        // Both counts matter: one Won and five HeldByOther out of six rule out two winners as well
        // as a claim that ends in some other state.
        EXPECT_EQ(std::count(states.begin(), states.end(), State::Won), 1);
        EXPECT_EQ(std::count(states.begin(), states.end(), State::HeldByOther), claimants - 1);
    }
}

TEST_F(X11InstanceClaimTest, AHolderWhoseConnectionEndsLeavesTheClaimFree)
{
    const auto next = newClaim();
    ASSERT_TRUE(next);
    auto connection = XcbConnection::open(nullptr);
    ASSERT_TRUE(connection);
    // Fetched now because the connection moves into the claim on the next line.
    const int socket = xcb_get_file_descriptor(connection->get());
    X11InstanceClaim crashing(std::move(connection));
    ASSERT_EQ(crashing.claim().state, State::Won);
    ASSERT_TRUE(crashing.publish(m_endpoint));
    ASSERT_EQ(next->claim().endpoint, m_endpoint);

    // What the server sees of a crash: the connection ends with nothing said before, while the
    // holder's object is still there.
    ASSERT_EQ(::shutdown(socket, SHUT_RDWR), 0);
    // The server notices the broken connection in its own time, so the free state is waited for.
    EXPECT_TRUE(test::pollUntil([&] { return next->look().state == State::Free; }));
    EXPECT_EQ(next->claim().state, State::Won);
}

// Anyone on the display can own the selection and write its property: only a path to a socket of
// this user is passed on, so a start never connects where a forger points it.
TEST_F(X11InstanceClaimTest, AForgedEndpointIsRefused)
{
    const QString file = m_dir.filePath(QStringLiteral("plain"));
    const QString link = m_dir.filePath(QStringLiteral("link"));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(m_endpoint, link));
    const QByteArray socket = m_endpoint.toUtf8();
    const QByteArray abstract = PublishedEndpoint::abstractPrefix().toUtf8();
    // One value for the property. asUtf8 chooses the property's type, and accepted says whether
    // claim() must pass the value on unchanged.
    struct Forgery {
        const char* name;
        QByteArray value;
        bool asUtf8 = true;
        bool accepted = false;
    };
    // OneByteOverASocketPath is a slash plus maximumSize letters, one byte past the limit.
    // EmbeddedNul gives its length of 2, as a plain C string would end at the nul.
    // AbstractCutShort has 15 digits where RealAbstract has 16. The two accepted values at the end
    // show that the check does not simply refuse everything.
    const Forgery forgeries[] = {
        {"Relative", "endpoint.socket"},
        {"Oversized", "/" + QByteArray(5000, 'a')},
        {"OneByteOverASocketPath", "/" + QByteArray(PublishedEndpoint::maximumSize, 'a')},
        {"NotUtf8", "/tmp/\xff\xfe"},
        {"EmbeddedNul", socket + QByteArray("\0x", 2)},
        {"NotClean", m_dir.path().toUtf8() + "/./endpoint.socket"},
        {"RegularFile", file.toUtf8()},
        {"Symlink", link.toUtf8()},
        {"Missing", m_dir.filePath(QStringLiteral("none")).toUtf8()},
        {"Empty", ""},
        {"NotTypedUtf8", socket, false},
        {"AbstractOfAnotherUser", "@lumbra-" + QByteArray::number(::geteuid() + 1) + "-0123456789abcdef"},
        {"AbstractInCapitals", abstract + "0123456789ABCDEF"},
        {"AbstractCutShort", abstract + "0123456789abcde"},
        {"AbstractOfAnotherProgram", "@/tmp/.X11-unix/X0"},
        {"AbstractBare", "@"},
        {"Real", socket, true, true},
        {"RealAbstract", abstract + "0123456789abcdef", true, true},
    };

    const auto forger = XcbConnection::open(nullptr);
    ASSERT_TRUE(forger);
    xcb_connection_t* const c = forger->get();
    // One window serves all the cases: it keeps the selection while only its property is
    // rewritten.
    const xcb_window_t window = xcb_generate_id(c);
    ASSERT_TRUE(forger->succeeded(xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, forger->root(),
                                                            0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                                            XCB_COPY_FROM_PARENT, 0, nullptr)));
    ASSERT_TRUE(forger->succeeded(xcb_set_selection_owner_checked(
        c, window, forger->intern(X11InstanceClaim::selectionName(forger->screenNumber())),
        XCB_CURRENT_TIME)));
    const xcb_atom_t property = forger->intern(X11InstanceClaim::endpointProperty);
    const xcb_atom_t utf8 = forger->intern("UTF8_STRING");

    const auto claim = newClaim();
    for (const Forgery& forgery : forgeries) {
        SCOPED_TRACE(forgery.name);
        // The result is awaited because requests on different connections have no fixed order.
        // Without that, claim() could still read the previous case's value.
        ASSERT_TRUE(forger->succeeded(xcb_change_property_checked(
            c, XCB_PROP_MODE_REPLACE, window, property,
            forgery.asUtf8 ? utf8 : static_cast<xcb_atom_t>(XCB_ATOM_STRING), 8,
            static_cast<std::uint32_t>(forgery.value.size()), forgery.value.constData())));
        // claim() rather than look(), to show that a bad endpoint does not let a start win the
        // selection either.
        const InstanceClaim::Standing standing = claim->claim();
        EXPECT_EQ(standing.state, State::HeldByOther);
        EXPECT_EQ(standing.endpoint, forgery.accepted ? QString::fromUtf8(forgery.value) : QString())
            << standing.endpoint.toStdString();
    }
}

} // namespace
