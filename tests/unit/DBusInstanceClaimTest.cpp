/*
 * Runs several instance claims against one private bus and checks who wins, what the loser learns
 * about the winner's endpoint, and when the claim becomes free again. Winner and loser live in one
 * process, so a claim that needs the holder's answer runs on a second thread while the main thread
 * keeps its event loop going. The endpoint is a real listening local socket in a temporary
 * directory.
 */
#include "platform/DBusInstanceClaim.h"

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QThread>

#include "EventLoop.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>

using namespace lumbra;
using lumbra::test::PrivateBus;
using State = InstanceClaim::State;

namespace {

class DBusInstanceClaimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon";
        ASSERT_TRUE(m_dir.isValid());
        m_endpoint = m_dir.filePath(QStringLiteral("endpoint.socket"));
        ASSERT_TRUE(m_server.listen(m_endpoint));
    }

    // The holder answers from its own event loop, so the other claim asks from another thread.
    static InstanceClaim::Standing claimElsewhere(DBusInstanceClaim& claim)
    {
        InstanceClaim::Standing standing;
        const std::unique_ptr<QThread> thread(QThread::create([&] { standing = claim.claim(); }));
        thread->start();
        // Polling keeps the holder's event loop turning; a plain wait here would leave the
        // question unanswered.
        EXPECT_TRUE(test::pollUntil([&] { return thread->isFinished(); }));
        // Needed even when polling timed out: the thread writes to a local of this function.
        thread->wait();
        return standing;
    }

    PrivateBus m_bus;
    QTemporaryDir m_dir;
    QLocalServer m_server;
    QString m_endpoint;
};

TEST_F(DBusInstanceClaimTest, FirstWinsAndTheSecondFindsItsEndpointOncePublished)
{
    DBusInstanceClaim first(m_bus.connect());
    DBusInstanceClaim second(m_bus.connect());

    // No one holds the name yet, so this needs no answer from another claim and can run on the
    // main thread.
    EXPECT_EQ(first.claim().state, State::Won);
    const InstanceClaim::Standing early = claimElsewhere(second);
    EXPECT_EQ(early.state, State::HeldByOther);
    EXPECT_TRUE(early.endpoint.isEmpty()) << early.endpoint.toStdString();

    ASSERT_TRUE(first.publish(m_endpoint));
    const InstanceClaim::Standing later = claimElsewhere(second);
    EXPECT_EQ(later.state, State::HeldByOther);
    EXPECT_EQ(later.endpoint, m_endpoint);
    EXPECT_FALSE(second.publish(m_endpoint));
}

TEST_F(DBusInstanceClaimTest, AHolderWhoseConnectionEndsLeavesTheClaimFree)
{
    const QString name = QStringLiteral("holder");
    {
        DBusInstanceClaim holder(QDBusConnection::connectToBus(m_bus.address(), name));
        ASSERT_EQ(holder.claim().state, State::Won);
        // Gone without a word, as with a crash; the object goes after its connection.
        QDBusConnection::disconnectFromBus(name);
    }
    DBusInstanceClaim next(m_bus.connect());
    // The bus notices the lost connection in its own time, hence the polling. Looking does not
    // take the claim: it is still there to be won below.
    EXPECT_TRUE(test::pollUntil([&] { return next.look().state == State::Free; }));
    EXPECT_EQ(next.claim().state, State::Won);
}

// Any program of the session can take the name first and answer with whatever it likes.
TEST_F(DBusInstanceClaimTest, AForgedEndpointIsRefused)
{
    const QString file = m_dir.filePath(QStringLiteral("plain"));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // A relative path, a file that is no socket, a path that leads on from the socket, and one of
    // 201 characters, longer than a Unix socket address can hold.
    const QString forgeries[] = {QStringLiteral("endpoint.socket"), file, m_endpoint + QStringLiteral("/.."),
                                 QStringLiteral("/") + QString(200, u'a')};
    for (const QString& forgery : forgeries) {
        SCOPED_TRACE(forgery.toStdString());
        DBusInstanceClaim forger(m_bus.connect());
        ASSERT_EQ(forger.claim().state, State::Won);
        // Publishing accepts the forgery, so it is the asking side that has to refuse it. The next
        // round's forger must win at once, so this one has to give up the name when it goes out of
        // scope.
        ASSERT_TRUE(forger.publish(forgery));
        DBusInstanceClaim claim(m_bus.connect());
        const InstanceClaim::Standing standing = claimElsewhere(claim);
        EXPECT_EQ(standing.state, State::HeldByOther);
        EXPECT_EQ(standing.endpoint, QString());
    }
}

} // namespace
