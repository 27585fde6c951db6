#include "CreatedDisplay.h"
#include "platform/PlatformFactory.h"

#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

constexpr char screenCast[] = "org.gnome.Mutter.ScreenCast";

// A session bus whose policy forbids calling the compositor's screen cast, as a sandbox's proxy or
// an administrator's rule would. Another connection holds the name, so that the bus refuses the
// call rather than finding nobody to deliver it to.
class GnomeScreenCastAccessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        const QString config = s_dir->filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <deny send_destination="%2"/>
  </policy>
</busconfig>
)")
                .arg(s_dir->path(), QLatin1String(screenCast))
                .toUtf8());
        file.close();
        s_bus = new test::PrivateBus(config);
    }
    static void TearDownTestSuite()
    {
        delete s_bus;
        delete s_dir;
    }

    void SetUp() override
    {
        if (!s_bus->isRunning())
            GTEST_SKIP() << "no dbus-daemon";
        m_address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", s_bus->address().toUtf8());
    }
    void TearDown() override { qputenv("DBUS_SESSION_BUS_ADDRESS", m_address); }

    static QTemporaryDir* s_dir;
    static test::PrivateBus* s_bus;
    QByteArray m_address;
};

QTemporaryDir* GnomeScreenCastAccessTest::s_dir = nullptr;
test::PrivateBus* GnomeScreenCastAccessTest::s_bus = nullptr;

// Refused by the bus, the capture says why and that a restart helps once it is allowed; a screen
// cast that is merely not there is no refusal of access, and gets no such words. The backend is
// the module's, as the program loads it.
TEST_F(GnomeScreenCastAccessTest, OnlyARefusalByTheBusIsToldAsMissingAccess)
{
    {
        PlatformFactory nobody(Backend::Gnome, QString(), QStringLiteral(LUMBRA_GNOME_MODULE));
        EXPECT_TRUE(nobody.makeCaptureService()->preflightAccess().granted);
    }

    QDBusConnection owner = s_bus->connect();
    ASSERT_TRUE(owner.registerService(QLatin1String(screenCast)));
    const auto release = qScopeGuard([&] { owner.unregisterService(QLatin1String(screenCast)); });
    PlatformFactory platform(Backend::Gnome, QString(), QStringLiteral(LUMBRA_GNOME_MODULE));
    const CaptureAccess access = platform.makeCaptureService()->preflightAccess();
    EXPECT_FALSE(access.granted);
    EXPECT_TRUE(access.advice.contains(QLatin1String(screenCast))) << access.advice.toStdString();
    EXPECT_TRUE(access.advice.contains(QStringLiteral("restart the app"))) << access.advice.toStdString();
    EXPECT_TRUE(access.restartHelps);
    EXPECT_FALSE(access.grantedInSettings);
    // Nor are displays made without it.
    EXPECT_EQ(refusalOf(platform.makeVirtualDisplayService()->createDisplay(DisplayDescriptor{})),
              DisplayRefusal::ServiceUnreachable);
}

} // namespace
} // namespace lumbra
