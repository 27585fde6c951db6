#include "platform/PlatformFactory.h"
#include "CreatedDisplay.h"

#include "manager/DisplayManager.h"
#include "manager/EmergencyHotKey.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace lumbra {
namespace {

// An X display that is surely not there, so that no test here can make a monitor anywhere.
class PlatformFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DISPLAY", ":4093");
        // Whatever registerResetShortcut() would write stays in this process.
        qputenv("GSETTINGS_BACKEND", "memory");
    }

    static DisplayDescriptor descriptor()
    {
        DisplayDescriptor d;
        d.name = QStringLiteral("Studio");
        d.maxPixelsWide = 1920;
        d.maxPixelsHigh = 1080;
        return d;
    }
};

// A Wayland desktop that no backend serves gets no displays, for a reason that says so, and is
// told in words.
TEST_F(PlatformFactoryTest, AnUnsupportedDesktopRefusesEveryDisplayAndSaysWhy)
{
    PlatformFactory platform(Backend::Unsupported, QStringLiteral("Hyprland"));
    const std::unique_ptr<VirtualDisplayService> service = platform.makeVirtualDisplayService();
    const VirtualDisplayService::Created refused = service->createDisplay(descriptor());
    EXPECT_FALSE(refused);
    EXPECT_EQ(refusalOf(refused), DisplayRefusal::UnsupportedDesktop);
    const BackendDescription description = platform.description();
    EXPECT_TRUE(description.name.isEmpty());
    EXPECT_EQ(
        description.limits,
        QStringLiteral("Hyprland on Wayland cannot get virtual displays yet. Lumbra makes them on GNOME, "
                       "sway and X11."));
    EXPECT_FALSE(description.ignoresIdentity);
    EXPECT_EQ(PlatformFactory(Backend::Unsupported).description().limits,
              QStringLiteral(
                  "This Wayland desktop cannot get virtual displays yet. Lumbra makes them on GNOME, sway "
                  "and X11."));
}

// Two refusals say more than "not yet": what KWin lacks here, and what an old sway cannot do.
TEST_F(PlatformFactoryTest, PlasmaAndAnOldSwaySayWhyTheyGetNoDisplays)
{
    struct Case {
        BackendSetup setup;
        QString name;
        QString limits;
    };
    const Case cases[] = {
        {BackendSetup{QStringLiteral("KDE"), {}, {}, {}}, QString(),
         QStringLiteral("KDE Plasma on Wayland cannot get virtual displays yet: KWin makes them only on a "
                        "graphics card's render node, and Lumbra has no KDE support. Lumbra makes them on "
                        "GNOME, sway and X11.")},
        {BackendSetup{QStringLiteral("sway"), {}, QStringLiteral("/tmp/sway.sock"), QStringLiteral("1.7")},
         QStringLiteral("sway (Wayland)"),
         QStringLiteral(
             "sway 1.7 cannot remove an output once it made one (sway 1.8 can), so Lumbra makes no "
             "virtual displays there: each would stay until sway ends.")},
    };
    for (const Case& c : cases) {
        PlatformFactory platform(Backend::Unsupported, c.setup);
        EXPECT_EQ(refusalOf(platform.makeVirtualDisplayService()->createDisplay(descriptor())),
                  DisplayRefusal::UnsupportedDesktop);
        EXPECT_EQ(platform.description().name, c.name);
        EXPECT_EQ(platform.description().limits, c.limits);
    }
}

#ifdef LUMBRA_WITH_SWAY
// Where sway's socket does not answer, the sway backend refuses every display for that, in words.
TEST_F(PlatformFactoryTest, SwayWhoseSocketDoesNotAnswerRefusesEveryDisplay)
{
    PlatformFactory platform(
        Backend::Sway,
        BackendSetup{QStringLiteral("sway"), {}, QStringLiteral("/nonexistent/sway.sock"), {}});
    EXPECT_EQ(refusalOf(platform.makeVirtualDisplayService()->createDisplay(descriptor())),
              DisplayRefusal::ServiceUnreachable);
    EXPECT_EQ(platform.description().limits,
              QStringLiteral("sway's IPC socket does not answer, so no virtual displays can be made."));
}
#endif

TEST_F(PlatformFactoryTest, WithoutADisplayServerEveryDisplayIsRefusedForThat)
{
    for (const Backend backend : {Backend::None, Backend::X11}) {
        PlatformFactory platform(backend);
        const std::unique_ptr<VirtualDisplayService> service = platform.makeVirtualDisplayService();
        const VirtualDisplayService::Created refused = service->createDisplay(descriptor());
        EXPECT_FALSE(refused);
        EXPECT_EQ(refusalOf(refused), DisplayRefusal::NoServer);
        EXPECT_EQ(platform.makeDisplayQueryService()->onlineDisplays(), std::nullopt);
    }
}

// The key grab hears the combination in every app on X11, so the desktop's shortcuts are left alone.
TEST_F(PlatformFactoryTest, OnlyGnomeGetsADesktopShortcut)
{
    for (const Backend backend : {Backend::X11, Backend::Unsupported, Backend::None}) {
        PlatformFactory platform(backend);
        platform.registerResetShortcut(EmergencyHotKey::standardCombination,
                                       QStringLiteral("/usr/bin/lumbra"),
                                       {QStringLiteral("--reset-previews")});
        EXPECT_TRUE(platform.description().resetShortcut.isEmpty());
    }
}

#ifdef LUMBRA_WITH_GNOME
// A package that lost the module still starts, and says why it makes no displays.
TEST_F(PlatformFactoryTest, WithoutItsModuleGnomeRefusesDisplaysAndSaysWhy)
{
    PlatformFactory platform(Backend::Gnome, QString(), QStringLiteral("/nonexistent/liblumbra-gnome.so"));
    const std::unique_ptr<VirtualDisplayService> service = platform.makeVirtualDisplayService();
    const VirtualDisplayService::Created refused = service->createDisplay(descriptor());
    EXPECT_FALSE(refused);
    // Not "no display server": the session is there, the program's part for it is not.
    EXPECT_EQ(refusalOf(refused), DisplayRefusal::BackendNotLoaded);
    EXPECT_EQ(DisplayManager::refusalText(refused.reason()),
              QStringLiteral("Lumbra's support for this desktop cannot be loaded (see the log)."));
    EXPECT_EQ(platform.makeDisplayQueryService()->onlineDisplays(), std::nullopt);
    EXPECT_TRUE(platform.description().limits.contains(QStringLiteral("cannot be loaded")))
        << platform.description().limits.toStdString();
    platform.registerResetShortcut(EmergencyHotKey::standardCombination, QStringLiteral("/usr/bin/lumbra"),
                                   {QStringLiteral("--reset-previews")});
    EXPECT_TRUE(platform.description().resetShortcut.contains(QStringLiteral("cannot be loaded")))
        << platform.description().resetShortcut.toStdString();
}

#ifdef LUMBRA_GNOME_MODULE
// The module is there but the compositor is not: displays are refused for that reason.
TEST_F(PlatformFactoryTest, WithoutTheCompositorsScreenCastGnomeRefusesDisplaysForThat)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const auto restore = qScopeGuard([&] { qputenv("DBUS_SESSION_BUS_ADDRESS", bus); });
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumbra-test-bus");
    PlatformFactory platform(Backend::Gnome, QString(), QStringLiteral(LUMBRA_GNOME_MODULE));
    const std::unique_ptr<VirtualDisplayService> service = platform.makeVirtualDisplayService();
    const VirtualDisplayService::Created refused = service->createDisplay(descriptor());
    EXPECT_FALSE(refused);
    EXPECT_EQ(refusalOf(refused), DisplayRefusal::ServiceUnreachable);
    EXPECT_EQ(DisplayManager::refusalText(refused.reason()),
              QStringLiteral("The desktop's service for virtual displays cannot be reached."));
}
#endif
#endif

} // namespace
} // namespace lumbra
