/*
 * Checks how online displays are turned into monitor profiles. nativeMode() picks the resolution
 * and rate, makeMonitorProfile() adds the name, numbers and physical size, and connectedMonitors()
 * does this for a list while leaving out the program's own displays. The last test covers the
 * equality and hashes of the finished profiles.
 */
#include "display/MonitorProfiles.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// This helper and the next differ only in the last field, which marks a mode as native.
OnlineDisplayMode native(std::uint32_t w, std::uint32_t h, double rate)
{
    return {w, h, rate, true};
}

OnlineDisplayMode other(std::uint32_t w, std::uint32_t h, double rate)
{
    return {w, h, rate, false};
}

// The default pixel size matches no mode used in the table below, so a result of 1024 × 768 shows
// that the last fallback was taken.
OnlineDisplay withModes(std::vector<OnlineDisplayMode> modes, std::optional<OnlineDisplayMode> current = {},
                        QSize pixels = QSize(1024, 768))
{
    OnlineDisplay d;
    d.number = 7;
    d.modes = std::move(modes);
    d.currentMode = current;
    d.pixelSize = pixels;
    return d;
}

} // namespace

TEST(MonitorProfiles, NativeModeChoice)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        OnlineDisplay display;
        NativeMode expected;
    };
    // Native modes come first, by area, then rate, then position: 3840 × 2160 at 30 beats 2560 ×
    // 1440 at 60. Without a native mode the current one counts, and without that the pixel size. A
    // rate that is zero, negative or not a number is replaced by 60.
    const Case cases[] = {
        {"area wins over rate",
         withModes({native(2560, 1440, 60), native(3840, 2160, 30)}),
         {3840, 2160, 30}},
        {"equal areas: the higher rate",
         withModes({native(3840, 2160, 30), native(3840, 2160, 60)}),
         {3840, 2160, 60}},
        {"complete tie: the earlier",
         withModes({native(1440, 2560, 60), native(2560, 1440, 60)}),
         {1440, 2560, 60}},
        {"unflagged modes do not count",
         withModes({other(5120, 2880, 60), native(1920, 1080, 60)}),
         {1920, 1080, 60}},
        {"a native rate of 0 becomes 60", withModes({native(2880, 1800, 0)}), {2880, 1800, 60}},
        {"no native mode: the current one",
         withModes({other(2560, 1440, 75)}, other(1280, 1024, 75)),
         {1280, 1024, 75}},
        {"a current rate that is not a number becomes 60",
         withModes({}, other(800, 600, nan)),
         {800, 600, 60}},
        {"a negative current rate becomes 60", withModes({}, other(800, 600, -1)), {800, 600, 60}},
        {"nothing: the pixel size at 60", withModes({other(640, 480, 60)}), {1024, 768, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonitorProfiles::nativeMode(c.display), c.expected) << c.what;
}

TEST(MonitorProfiles, ProfileCarriesTheFactsWithTheirFallbacks)
{
    OnlineDisplay d = withModes({native(2560, 1440, 59.951)});
    d.number = 3;
    d.screenName = QStringLiteral("DELL U2720Q");
    d.vendorNumber = 0x10AC;
    d.modelNumber = 0x40F4;
    d.widthMM = 600;
    d.heightMM = 340;
    EXPECT_EQ(
        MonitorProfiles::makeMonitorProfile(d, {}),
        (MonitorProfile{3, QStringLiteral("DELL U2720Q"), 0x10AC, 0x40F4, 2560, 1440, 59.951, 600, 340}));

    // Without a screen, modes or size it is still listed.
    OnlineDisplay bare;
    // With only a number and a pixel size set, the name is made from the number, the rate is 60,
    // and the unknown numbers and millimetres are 0.
    bare.number = 3;
    bare.pixelSize = QSize(1920, 1080);
    EXPECT_EQ(MonitorProfiles::makeMonitorProfile(bare, {}),
              (MonitorProfile{3, QStringLiteral("Display 3"), 0, 0, 1920, 1080, 60, 0, 0}));
}

TEST(MonitorProfiles, OwnDisplaysAreLeftOutAndTheOrderKept)
{
    std::vector<OnlineDisplay> online(4);
    // The numbers run down from 40 to 37, so sorting the result by number would be noticed.
    // Without 39 and 37, what remains is 40 and then 38.
    for (std::uint32_t i = 0; i < online.size(); ++i)
        online[i].number = 40 - i;
    const auto ids = [](const std::vector<MonitorProfile>& profiles) {
        std::vector<std::uint32_t> result;
        for (const MonitorProfile& p : profiles)
            result.push_back(p.id);
        return result;
    };
    EXPECT_EQ(ids(MonitorProfiles::connectedMonitors(online, {39, 37})),
              (std::vector<std::uint32_t>{40, 38}));
    EXPECT_TRUE(MonitorProfiles::connectedMonitors(online, {37, 38, 39, 40}).empty());
    // Asked for a single display that is the program's own, makeMonitorProfile() returns no
    // profile.
    EXPECT_FALSE(MonitorProfiles::makeMonitorProfile(online[0], {40}));
}

TEST(MonitorProfiles, HashAgreesWithEquality)
{
    const MonitorProfile a{1, QStringLiteral("A"), 2, 3, 1920, 1080, 60, 0.0, 0.0};
    MonitorProfile b = a;
    // 0.0 and -0.0 compare equal but differ in their bits, so a hash over the raw bits would give
    // equal profiles different hashes and break lookups in hashed containers.
    b.widthMM = -0.0;
    b.heightMM = -0.0;
    ASSERT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(std::hash<MonitorProfile>()(a), std::hash<MonitorProfile>()(b));
    // Only inequality is checked here, since different profiles may still share a hash.
    b.name = QStringLiteral("B");
    EXPECT_NE(a, b);
}
