#include "app/LocalSocketServer.h"

#include "app/LocalConnection.h"
#include "platform/LocalSocketAddress.h"

#include "EventLoop.h"
#include "ManualScheduler.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

// A peer's end, connected without being accepted: the system queues it for the listener.
int queuedClient(const QString& path)
{
    const std::optional<LocalSocketAddress> address = LocalSocketAddress::of(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!address || fd < 0 || ::connect(fd, address->data(), address->size()) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

class LocalSocketServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_server = LocalSocketServer::listen(m_dir.filePath(QStringLiteral("s.socket")), m_scheduler);
        ASSERT_TRUE(m_server);
        QObject::connect(m_server.get(), &LocalSocketServer::connected, m_server.get(),
                         [this](LocalConnection* connection) { m_accepted.push_back(connection); });
    }

    void TearDown() override
    {
        m_server.reset();
        for (const int fd : m_clients)
            ::close(fd);
    }

    void connectClients(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = queuedClient(m_dir.filePath(QStringLiteral("s.socket")));
            ASSERT_GE(fd, 0);
            m_clients.push_back(fd);
        }
    }

    QTemporaryDir m_dir;
    test::ManualScheduler m_scheduler;
    std::unique_ptr<LocalSocketServer> m_server;
    std::vector<LocalConnection*> m_accepted;
    std::vector<int> m_clients;
};

// Lowers this process's descriptor limit to the descriptors open now, for as long as it lives.
class NoDescriptorLeft {
public:
    NoDescriptorLeft()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        // The lowest free number: below the limit, accept would take it.
        const int lowest = ::dup(0);
        ::close(lowest);
        rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(lowest);
        m_applied = lowest > 0 && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~NoDescriptorLeft() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    NoDescriptorLeft(const NoDescriptorLeft&) = delete;
    NoDescriptorLeft& operator=(const NoDescriptorLeft&) = delete;

    bool applied() const { return m_applied; }

private:
    rlimit m_saved{};
    bool m_applied = false;
};

// Out of descriptors, the queued connections cannot be taken; a notifier left on would wake the
// loop for them without end.
TEST_F(LocalSocketServerTest, OutOfDescriptorsItPausesAndThenTakesWhatWaited)
{
// gcc says so with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define LUMBRA_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMBRA_TEST_SANITIZED 1
#endif
#endif
#if defined(LUMBRA_TEST_SANITIZED)
    // The sanitizers' runtime opens descriptors of its own to check the code under test, and
    // reports what it cannot check as a fault.
    GTEST_SKIP() << "needs a build without the sanitizers";
#endif
    ASSERT_NO_FATAL_FAILURE(connectClients(3));
    bool paused = false;
    {
        NoDescriptorLeft limit;
        ASSERT_TRUE(limit.applied());
        paused = test::pollUntil([this] { return !m_server->isAccepting(); }, std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(paused);
    EXPECT_TRUE(m_accepted.empty());
    EXPECT_EQ(m_scheduler.nextDelay(), LocalSocketServer::acceptPause);
    m_scheduler.advance(LocalSocketServer::acceptPause);
    EXPECT_TRUE(m_server->isAccepting());
    EXPECT_TRUE(test::pollUntil([this] { return m_accepted.size() == 3; }));
}

TEST_F(LocalSocketServerTest, HoldsAtMostItsLimitAndTakesTheNextWhenOneCloses)
{
    constexpr int limit = LocalSocketServer::maximumConnections;
    ASSERT_NO_FATAL_FAILURE(connectClients(limit + 2));
    ASSERT_TRUE(test::pollUntil([this] { return m_accepted.size() == limit; }));
    test::runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m_accepted.size(), std::size_t{limit});
    EXPECT_FALSE(m_server->isAccepting());

    // Closed, then deleted: one place given back, not two.
    m_accepted.front()->abort();
    delete m_accepted.front();
    EXPECT_TRUE(test::pollUntil([this] { return m_accepted.size() == limit + 1; }));
    test::runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m_accepted.size(), std::size_t{limit + 1});
    EXPECT_EQ(m_server->heldConnections(), limit);

    // Deleted while open gives its place back as well.
    delete m_accepted.back();
    EXPECT_TRUE(test::pollUntil([this] { return m_accepted.size() == limit + 2; }));
    EXPECT_EQ(m_server->heldConnections(), limit);
}

} // namespace
} // namespace lumbra
