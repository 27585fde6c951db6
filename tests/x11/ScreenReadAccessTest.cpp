#include "platform/x11/ScreenReadAccess.h"
#include "CreatedDisplay.h"
#include "manager/DisplayManager.h"
#include "platform/PlatformFactory.h"
#include "platform/x11/X11Services.h"

#include "X11Session.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

// A server that takes only cookies, as a desktop's does: the session's own one, and an untrusted one
// from the SECURITY extension, which is what "ssh -X" forwards.
class ScreenReadAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString why = test::useDisplayOfSession("LUMBRA_X11_UNTRUSTED_SESSION_DIR");
        if (!why.isEmpty()) {
            if (test::x11SessionRequired())
                FAIL() << "X11 session required: " << why.toStdString();
            GTEST_SKIP() << "no X11 session: " << why.toStdString();
        }
        m_dir = qEnvironmentVariable("LUMBRA_X11_UNTRUSTED_SESSION_DIR");
        m_xauthority = qgetenv("XAUTHORITY");
    }
    void TearDown() override { qputenv("XAUTHORITY", m_xauthority); }

    void useCookie(const char* file) const
    {
        qputenv("XAUTHORITY", (m_dir + u'/' + QLatin1String(file)).toLocal8Bit());
    }

    QString m_dir;
    QByteArray m_xauthority;
};

TEST_F(ScreenReadAccessTest, AnUntrustedClientIsToldItCannotCaptureAndWhatToDo)
{
    useCookie("untrusted.xauthority");
    // The factory's way and the backend's give the same answer: the capture service is there to say it.
    PlatformFactory platform(Backend::X11);
    for (const std::unique_ptr<CaptureService>& service :
         {X11Services::connectCapture(X11Services::screenAccess()), platform.makeCaptureService()}) {
        ASSERT_TRUE(service);
        const CaptureAccess access = service->preflightAccess();
        EXPECT_FALSE(access.granted);
        EXPECT_EQ(access.advice, ScreenReadAccess::untrustedAdvice());
        EXPECT_TRUE(access.advice.contains(QStringLiteral("ssh -Y"))) << access.advice.toStdString();
        // The trust comes with the cookie, which a restart keeps; no settings page changes it.
        EXPECT_FALSE(access.restartHelps);
        EXPECT_FALSE(access.grantedInSettings);
    }
}

// Such a client sees no RandR either: its displays are refused for the trust, not for a server
// that is not there, and the main window says so.
TEST_F(ScreenReadAccessTest, AnUntrustedClientsDisplaysAreRefusedForThat)
{
    useCookie("untrusted.xauthority");
    PlatformFactory platform(Backend::X11);
    // The main window promises no placement, and says why.
    EXPECT_TRUE(platform.description().placement.isEmpty());
    EXPECT_EQ(
        platform.description().limits,
        QStringLiteral(
            "The X server does not trust Lumbra, as with “ssh -X”, so no virtual displays can be made."));
    const std::unique_ptr<VirtualDisplayService> service = platform.makeVirtualDisplayService();
    DisplayDescriptor descriptor;
    descriptor.name = QStringLiteral("Studio");
    descriptor.maxPixelsWide = 1920;
    descriptor.maxPixelsHigh = 1080;
    const VirtualDisplayService::Created refused = service->createDisplay(descriptor);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refusalOf(refused), DisplayRefusal::Untrusted);
    EXPECT_EQ(DisplayManager::refusalText(refused.reason()),
              QStringLiteral(
                  "The X server does not trust Lumbra, as with “ssh -X”. Connect with “ssh -Y” instead."));
}

TEST_F(ScreenReadAccessTest, TheSessionsOwnCookieMayCapture)
{
    useCookie("xauthority");
    EXPECT_TRUE(PlatformFactory(Backend::X11).description().limits.isEmpty());
    const std::unique_ptr<CaptureService> service = X11Services::connectCapture(X11Services::screenAccess());
    ASSERT_TRUE(service);
    EXPECT_TRUE(service->preflightAccess().granted);
    EXPECT_TRUE(service->preflightAccess().advice.isEmpty());
}

} // namespace
} // namespace lumbra
