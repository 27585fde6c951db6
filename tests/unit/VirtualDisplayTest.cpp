/*
 * Checks how a saved DisplayConfig turns into the descriptor and settings a display is made from,
 * and how long that display lives. Most tests call VirtualDisplay::create with a fake service and
 * then read the service's state, which lists what was created, which settings were applied and
 * which displays are live. Its refuse and rejectSettings hooks make either step fail. The identity
 * and size rules are tested on descriptorFor alone, without a service.
 */
#include "display/VirtualDisplay.h"

#include "FakeVirtualDisplayService.h"
#include "platform/Edid.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

using namespace lumbra;
using lumbra::test::FakeVirtualDisplayService;

namespace {

// Width and height are 64-bit so that tests can pass negative and oversized values unchanged. The
// four trailing fields stay empty, which leaves identity and physical size to the defaults.
DisplayConfig config(std::int64_t w, std::int64_t h, double rate, std::uint32_t serial)
{
    return DisplayConfig{QUuid::createUuid(), QStringLiteral("Studio"), w, h, rate, serial, {}, {}, {}, {}};
}

} // namespace

TEST(VirtualDisplay, FormConfigGivesTheDefaultIdentityAndOneMode)
{
    FakeVirtualDisplayService service;
    VirtualDisplay::Created created = VirtualDisplay::create(config(3840, 1080, 60, 3), service);
    ASSERT_TRUE(created);
    const std::shared_ptr<VirtualDisplay> display = std::move(created.value());

    const auto& state = *service.state();
    ASSERT_EQ(state.created.size(), 1u);
    const DisplayDescriptor& d = state.created[0];
    EXPECT_EQ(d.name, QStringLiteral("Studio"));
    EXPECT_EQ(d.maxPixelsWide, 3840u);
    EXPECT_EQ(d.maxPixelsHigh, 1080u);
    // The default size is 0.254 mm a pixel, or 100 pixels an inch: 3840 × 0.254 = 975.36 and 1080
    // × 0.254 = 274.32.
    EXPECT_DOUBLE_EQ(d.widthMM, 975.36);
    EXPECT_DOUBLE_EQ(d.heightMM, 274.32);
    EXPECT_EQ(d.vendorID, VirtualDisplay::defaultVendorID);
    // The default product is 0xD00 plus the serial, here 3.
    EXPECT_EQ(d.productID, 0xD03u);
    EXPECT_EQ(d.serialNum, 3u);
    EXPECT_EQ(d.whitePoint, (Chromaticity{0.3125, 0.3291}));
    EXPECT_EQ(d.redPrimary, (Chromaticity{0.64, 0.33}));
    EXPECT_EQ(d.greenPrimary, (Chromaticity{0.3, 0.6}));
    EXPECT_EQ(d.bluePrimary, (Chromaticity{0.15, 0.06}));

    const DisplaySettings expected{0, {DisplayMode{3840, 1080, 60}}};
    ASSERT_EQ(state.applied.size(), 1u);
    EXPECT_EQ(state.applied[0], expected);
    // The display must report the same settings that the service was given.
    EXPECT_EQ(display->settings(), expected);
    EXPECT_EQ(display->displayID(), state.live.at(0));
}

TEST(VirtualDisplay, CopiedIdentityAndPhysicalSize)
{
    // An empty optional is a value the config does not have. The want fields hold what the
    // descriptor must carry for it.
    struct Case {
        std::optional<std::uint32_t> vendor, product;
        std::optional<double> widthMM, heightMM;
        std::uint32_t wantVendor, wantProduct;
        double wantWidthMM, wantHeightMM;
    };
    // The physical size counts only when both sides are given and not zero. In the second row a
    // height of 0 discards the width of 600 too, so both fall back to 487.68 × 274.32. Vendor and
    // product fall back separately: the third row keeps its vendor but gets product 0xD07 from
    // serial 7.
    const Case cases[] = {
        {0x10AC, 0x40F4, 600.0, 340.0, 0x10AC, 0x40F4, 600.0, 340.0},
        {0x10AC, 0x40F4, 600.0, 0.0, 0x10AC, 0x40F4, 1920 * 0.254, 1080 * 0.254}, // size not reported
        {0x10AC, {}, {}, {}, 0x10AC, 0xD00 + 7, 1920 * 0.254, 1080 * 0.254},
        {{}, {}, 600.0, {}, VirtualDisplay::defaultVendorID, 0xD00 + 7, 1920 * 0.254, 1080 * 0.254}, // one
                                                                                                     // size
        {0xA5C1, {}, {}, {}, 0xA5C1, 0xD00 + 7, 1920 * 0.254, 1080 * 0.254}, // an older saved vendor stays
    };
    for (const Case& c : cases) {
        DisplayConfig cfg = config(1920, 1080, 59.94, 7);
        cfg.vendorID = c.vendor;
        cfg.productID = c.product;
        cfg.widthMM = c.widthMM;
        cfg.heightMM = c.heightMM;
        const auto d = VirtualDisplay::descriptorFor(cfg);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->vendorID, c.wantVendor);
        EXPECT_EQ(d->productID, c.wantProduct);
        EXPECT_DOUBLE_EQ(d->widthMM, c.wantWidthMM);
        EXPECT_DOUBLE_EQ(d->heightMM, c.wantHeightMM);
        // Compared exactly, because the rate must pass through without being rounded to 60.
        EXPECT_EQ(VirtualDisplay::settingsFor(cfg).modes.at(0).refreshRate, 59.94);
    }
}

// The desktops name a display's maker from hwdata's registry, so the default code must be absent
// from the installed copy of it (scripts/install-deps installs hwdata).
TEST(VirtualDisplay, DefaultVendorNamesNoRegisteredMaker)
{
    QFile registry(QStringLiteral("/usr/share/hwdata/pnp.ids"));
    ASSERT_TRUE(registry.open(QIODevice::ReadOnly)) << "hwdata's pnp.ids is not installed";
    QSet<QString> registered;
    while (!registry.atEnd()) {
        const QByteArray line = registry.readLine();
        // An entry is a three-letter code, a tab and the name. The size test comes first so that a
        // short line is not indexed past its end.
        if (line.size() > 3 && line[3] == '\t')
            registered.insert(QString::fromLatin1(line.left(3)));
    }
    // Without a code known to be listed, an empty or differently laid out file would let the last
    // check pass for any vendor.
    ASSERT_TRUE(registered.contains(QStringLiteral("INA"))) << "the registry was not read";

    const auto descriptor = VirtualDisplay::descriptorFor(config(1920, 1080, 60, 1));
    ASSERT_TRUE(descriptor);
    const DisplayMode mode{1920, 1080, 60};
    // The letters are taken from a built and parsed EDID, not from the number in the descriptor,
    // so the test sees what a reader of the EDID would decode.
    const auto edid = Edid::parse(Edid::build(*descriptor, &mode));
    ASSERT_TRUE(edid);
    const QString letters = Edid::manufacturerLetters(edid->manufacturer);
    // The set holds only three-letter codes, so a string of another length would be absent from it
    // whatever it said.
    ASSERT_EQ(letters.size(), 3);
    EXPECT_FALSE(registered.contains(letters)) << letters.toStdString() << " is a registered manufacturer";
}

TEST(VirtualDisplay, RefusalsLeaveNothingBehind)
{
    FakeVirtualDisplayService service;
    auto& state = *service.state();

    state.refuse = [](const DisplayDescriptor&) { return true; };
    EXPECT_FALSE(VirtualDisplay::create(config(1920, 1080, 60, 1), service));

    // The first hook is lifted so that creation now succeeds and only the settings step fails.
    state.refuse = nullptr;
    state.rejectSettings = [](const DisplaySettings&) { return true; };
    EXPECT_FALSE(VirtualDisplay::create(config(1920, 1080, 60, 1), service));
    // The count is 1 and not 2 because the service does not record the display it refused in the
    // first half.
    EXPECT_EQ(state.created.size(), 1u); // made, then ended again
    EXPECT_TRUE(state.live.empty());
}

TEST(VirtualDisplay, ValuesThatDoNotFitThirtyTwoBitsAreRefusedBeforeTheServer)
{
    FakeVirtualDisplayService service;
    // Cut to 32 bits, 2^32 would become 0 and -1 would become 4294967295, so the check has to come
    // before any narrowing. In the last case the serial is 0xFFFFF300, and adding 0xD00 gives
    // exactly 2^32, one too many.
    const DisplayConfig cases[] = {
        config(0, 1080, 60, 1), config(1920, -1, 60, 1), config(std::int64_t{1} << 32, 1080, 60, 1),
        config(1920, 1080, 60, 0xFFFFFFFF - 0xCFF), // default product 0xD00 + serial past 32 bits
    };
    for (const DisplayConfig& c : cases)
        EXPECT_FALSE(VirtualDisplay::create(c, service)) << c.width << "x" << c.height << " #" << c.serial;
    EXPECT_TRUE(service.state()->created.empty());

    // A product given in the config is used as it is, so no sum is made and even the largest
    // serial is accepted.
    DisplayConfig withProduct = config(1920, 1080, 60, 0xFFFFFFFF);
    withProduct.productID = 5;
    EXPECT_TRUE(VirtualDisplay::create(withProduct, service));
}

TEST(VirtualDisplay, ReleasingTheLastHolderEndsTheDisplay)
{
    FakeVirtualDisplayService service;
    auto display = VirtualDisplay::create(config(1920, 1080, 60, 1), service).value();
    // A second shared_ptr to the same display. Resetting the first must leave the display live,
    // and only the second reset ends it.
    auto preview = display;
    display.reset();
    EXPECT_EQ(service.state()->live.size(), 1u);
    preview.reset();
    EXPECT_TRUE(service.state()->live.empty());
}
