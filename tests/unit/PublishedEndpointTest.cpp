#include "platform/PublishedEndpoint.h"

#include "platform/LocalSocketAddress.h"

#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

constexpr unsigned nobody = 65534;
constexpr unsigned someoneElse = 65533;

// Runs \a step in a child process of user \a uid; its status, or -1.
template <typename Step> int runAs(unsigned uid, Step step)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(100);
        ::_exit(step());
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A listener of user nobody at an abstract name, for as long as this object lives.
class ListenerOfNobody {
public:
    explicit ListenerOfNobody(const QString& name)
    {
        const std::optional<LocalSocketAddress> address = LocalSocketAddress::of(name);
        int ready[2];
        if (!address || ::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0 || fd < 0 ||
                ::bind(fd, address->data(), address->size()) != 0 || ::listen(fd, 8) != 0)
                ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            for (;;)
                ::pause();
        }
        char byte = 0;
        ::close(ready[1]);
        m_ready = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~ListenerOfNobody()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ListenerOfNobody(const ListenerOfNobody&) = delete;
    ListenerOfNobody& operator=(const ListenerOfNobody&) = delete;

    bool isReady() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

class PublishedEndpointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make endpoints of other users";
        ASSERT_TRUE(m_dir.isValid());
        // Others may pass through, as through /run/user.
        ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ExeGroup |
                                                            QFile::ExeOther));
    }

    QString socketOf(unsigned uid, const QString& path)
    {
        auto server = std::make_unique<QLocalServer>();
        if (!server->listen(path) || ::chown(QFile::encodeName(path).constData(), uid, uid) != 0)
            return {};
        m_servers.push_back(std::move(server));
        return path;
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QLocalServer>> m_servers;
};

TEST_F(PublishedEndpointTest, TellsTheOtherUserThatAPathShows)
{
    const QString mine = socketOf(::geteuid(), m_dir.filePath(QStringLiteral("mine.socket")));
    const QString theirs = socketOf(nobody, m_dir.filePath(QStringLiteral("theirs.socket")));
    const QString file = m_dir.filePath(QStringLiteral("plain"));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), nobody, nobody), 0);
    ASSERT_FALSE(mine.isEmpty() || theirs.isEmpty());

    EXPECT_EQ(PublishedEndpoint::accept(mine.toUtf8()), mine);
    EXPECT_EQ(PublishedEndpoint::otherOwner(mine.toUtf8()), std::nullopt);
    EXPECT_EQ(PublishedEndpoint::accept(theirs.toUtf8()), std::nullopt);
    EXPECT_EQ(PublishedEndpoint::otherOwner(theirs.toUtf8()), nobody);
    // Not a socket: nobody's program is there.
    EXPECT_EQ(PublishedEndpoint::otherOwner(file.toUtf8()), std::nullopt);
    EXPECT_EQ(PublishedEndpoint::otherOwner(m_dir.filePath(QStringLiteral("none")).toUtf8()), std::nullopt);
}

// Another user's runtime folder cannot be entered, so the socket in it cannot be looked at: the
// folder's owner is whose it is.
TEST_F(PublishedEndpointTest, TellsTheOwnerOfAFolderThatCannotBeEntered)
{
    const QString folder = m_dir.filePath(QStringLiteral("run-nobody"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    const QString theirs = socketOf(nobody, folder + QStringLiteral("/inner/lumbra.socket"));
    ASSERT_FALSE(theirs.isEmpty());
    for (const QString& path : {folder, folder + QStringLiteral("/inner")})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), S_IRWXU), 0);

    const QByteArray published = theirs.toUtf8();
    EXPECT_EQ(runAs(someoneElse, [&] { return PublishedEndpoint::otherOwner(published) == nobody ? 0 : 1; }),
              0);
    // Its owner may enter it, and sees a socket of its own.
    EXPECT_EQ(runAs(nobody, [&] { return PublishedEndpoint::otherOwner(published) ? 1 : 0; }), 0);
}

// An abstract name has no owner to look at: the user listening there, as the system tells it,
// must be the one the name says.
TEST_F(PublishedEndpointTest, TellsTheUserListeningAtAnAbstractNameOnlyWhenTheNameSaysSo)
{
    const QString digest =
        QStringLiteral("%1").arg(::getpid(), PublishedEndpoint::abstractDigestSize, 16, QChar(u'0'));
    const QString truthful = QStringLiteral("@lumbra-%1-%2").arg(nobody).arg(digest);
    const QString lying = QStringLiteral("@lumbra-%1-%2").arg(someoneElse).arg(digest);
    {
        ListenerOfNobody listener(truthful);
        ASSERT_TRUE(listener.isReady());
        EXPECT_EQ(PublishedEndpoint::accept(truthful.toUtf8()), std::nullopt);
        EXPECT_EQ(PublishedEndpoint::otherOwner(truthful.toUtf8()), nobody);
    }
    ListenerOfNobody listener(lying);
    ASSERT_TRUE(listener.isReady());
    EXPECT_EQ(PublishedEndpoint::otherOwner(lying.toUtf8()), std::nullopt);
    // Nobody listens at the truthful one any more.
    EXPECT_EQ(PublishedEndpoint::otherOwner(truthful.toUtf8()), std::nullopt);
}

} // namespace
} // namespace lumbra
