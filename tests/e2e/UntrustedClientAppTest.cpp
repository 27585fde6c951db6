#include "LumbraApp.h"
#include "SavedDisplaysFile.h"
#include "X11Session.h"

#include <chrono>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace lumbra::test;

namespace {

// Generous: the sanitizer build starts several times slower.
constexpr auto kStartTimeout = 30s;
constexpr auto kQuitTimeout = 15s;

// The program connected with the untrusted cookie that "ssh -X" forwards; the test itself looks at
// the windows with the session's own one.
class UntrustedClientApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString why = useDisplayOfSession("LUMBRA_X11_UNTRUSTED_SESSION_DIR");
        if (!why.isEmpty()) {
            if (x11SessionRequired())
                FAIL() << "X11 session required: " << why.toStdString();
            GTEST_SKIP() << "no X11 session: " << why.toStdString();
        }
        const QString dir = qEnvironmentVariable("LUMBRA_X11_UNTRUSTED_SESSION_DIR");
        m_untrusted = dir + QStringLiteral("/untrusted.xauthority");
        m_xauthority = qgetenv("XAUTHORITY");
        qputenv("XAUTHORITY", (dir + QStringLiteral("/xauthority")).toLocal8Bit());
        ASSERT_TRUE(m_workDir.isValid());
    }

    void TearDown() override
    {
        if (m_app)
            m_app->quit(kQuitTimeout, HasFailure());
        qputenv("XAUTHORITY", m_xauthority);
    }

    QTemporaryDir m_workDir;
    QString m_untrusted;
    QByteArray m_xauthority;
    std::unique_ptr<LumbraApp> m_app;
};

// The program starts and shows its window; a display asked for from the shell is refused for the
// trust, in words that say what to do, not as if there were no X server.
TEST_F(UntrustedClientApp, ADisplayIsRefusedForTheTrustWithWhatToDo)
{
    ASSERT_TRUE(
        SavedDisplaysFile::write(LumbraApp::settingsPath(m_workDir.path()), SavedDisplaysFile::document({})));
    m_app = std::make_unique<LumbraApp>(m_workDir.path());
    m_app->setVariable(QStringLiteral("XAUTHORITY"), m_untrusted);
    ASSERT_EQ(m_app->start(), QString());
    ASSERT_TRUE(m_app->waitForMainWindow(kStartTimeout)) << m_app->exitDescription().toStdString();

    QTemporaryDir shell;
    LumbraApp command(shell.path());
    command.setVariable(QStringLiteral("XAUTHORITY"), m_untrusted);
    ASSERT_EQ(command.start({QStringLiteral("--add"), QStringLiteral("Studio"), QStringLiteral("1280x720")}),
              QString());
    ASSERT_TRUE(command.waitForExit(kQuitTimeout));
    EXPECT_EQ(command.exitCode(), 1) << command.log().toStdString();
    EXPECT_TRUE(command.log().contains(QStringLiteral(
        "The X server does not trust Lumbra, as with “ssh -X”. Connect with “ssh -Y” instead.")))
        << command.log().toStdString();
    // The running program answered: it is still there.
    EXPECT_TRUE(m_app->isRunning());
}

} // namespace
