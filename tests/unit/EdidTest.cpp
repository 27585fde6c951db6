/*
 * Checks that Edid::build encodes a DisplayDescriptor and an optional DisplayMode into EDID bytes,
 * and that Edid::parse reads them back. The tests work from both sides: some compare parsed values
 * with the descriptor, others look at raw byte offsets, so an error that build and parse share
 * still shows. Timings are held against CvtTimings::reducedBlanking, the reference for what the X
 * server runs. Tests that alter a built block call fixChecksum afterwards, because parse refuses a
 * block whose bytes do not sum to 0 modulo 256.
 */
#include "platform/Edid.h"

#include "platform/CvtTimings.h"

#include "EdidTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace lumbra {
namespace {

// QByteArray holds plain char, which may be signed: without the cast 0xFF could read as -1, and
// the comparisons and shifts in the tests would go wrong.
std::uint8_t byteAt(const QByteArray& b, int i)
{
    return static_cast<std::uint8_t>(b[i]);
}

// Sums the first 128 bytes only, so an extension block has to be passed in with mid(). The array
// must hold at least one whole block.
int checksumOf(const QByteArray& b)
{
    int sum = 0;
    for (int i = 0; i < Edid::blockSize; ++i)
        sum += byteAt(b, i);
    return sum % 256;
}

// Clears the checksum byte first, so that the sum covers just the other 127 bytes. A sum of 10
// gives 246; a sum of 0 gives 256, which the outer modulo turns back into 0. Call it after the
// last change to the block.
void fixChecksum(QByteArray& b)
{
    b[Edid::blockSize - 1] = 0;
    b[Edid::blockSize - 1] = static_cast<char>((256 - checksumOf(b)) % 256);
}

DisplayDescriptor descriptor(QString name, std::uint32_t vendor, std::uint32_t product, std::uint32_t serial,
                             double widthMM, double heightMM)
{
    DisplayDescriptor d;
    d.name = std::move(name);
    d.maxPixelsWide = 3840;
    d.maxPixelsHigh = 2160;
    d.widthMM = widthMM;
    d.heightMM = heightMM;
    d.vendorID = vendor;
    d.productID = product;
    d.serialNum = serial;
    // The white point and primaries of sRGB. StoresTheIdentityFieldsInTheirByteOrder expects the
    // bytes made from exactly these values, so a change here must be carried over there.
    d.whitePoint = {0.3127, 0.3290};
    d.redPrimary = {0.64, 0.33};
    d.greenPrimary = {0.30, 0.60};
    d.bluePrimary = {0.15, 0.06};
    return d;
}

// The expected name is kept apart from the descriptor's, since the name field holds 13 ASCII
// characters and a longer or accented name does not come back as it went in.
struct RoundTrip {
    const char* label;
    DisplayDescriptor descriptor;
    DisplayMode mode;
    QString expectedName;
};

class EdidRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(EdidRoundTrip, ParseGivesBackTheDescriptorValues)
{
    const RoundTrip& c = GetParam();
    const QByteArray edid = Edid::build(c.descriptor, &c.mode);
    // The modes in the cases all fit the base block's timing fields, so no extension is added.
    ASSERT_EQ(edid.size(), Edid::blockSize);
    EXPECT_EQ(checksumOf(edid), 0);
    EXPECT_EQ(byteAt(edid, 126), 0) << "no extension blocks";
    // Bytes 18 and 19 hold the EDID version and revision: 1.4.
    EXPECT_EQ(byteAt(edid, 18), 1);
    EXPECT_EQ(byteAt(edid, 19), 4);

    const std::optional<EdidInfo> info = Edid::parse(edid);
    ASSERT_TRUE(info);
    const DisplayDescriptor& d = c.descriptor;
    // The top bit of the manufacturer field is reserved and written as 0.
    EXPECT_EQ(info->manufacturer, d.vendorID & 0x7FFF);
    EXPECT_EQ(info->productCode, d.productID & 0xFFFF);
    EXPECT_EQ(info->serialNumber, d.serialNum);
    // Millimetres come from the detailed timing, while bytes 21 and 22 hold the same size in
    // centimetres. For FullHd, 527.04 gives 527 mm and 53 cm.
    EXPECT_EQ(info->widthMM, std::lround(d.widthMM));
    EXPECT_EQ(info->heightMM, std::lround(d.heightMM));
    EXPECT_EQ(byteAt(edid, 21), std::lround(d.widthMM / 10));
    EXPECT_EQ(byteAt(edid, 22), std::lround(d.heightMM / 10));

    // Ten bits each: within half a step of 1/1024.
    const double step = 0.5 / 1024 + 1e-9;
    const std::pair<Chromaticity, Chromaticity> colours[] = {{info->whitePoint, d.whitePoint},
                                                             {info->redPrimary, d.redPrimary},
                                                             {info->greenPrimary, d.greenPrimary},
                                                             {info->bluePrimary, d.bluePrimary}};
    // For example, a white x of 0.3127 is 320.2 steps, stored as 320 and read back as 0.3125.
    for (const auto& [got, want] : colours) {
        EXPECT_NEAR(got.x, want.x, step);
        EXPECT_NEAR(got.y, want.y, step);
    }

    ASSERT_TRUE(info->preferredMode);
    EXPECT_EQ(info->preferredMode->width, c.mode.width);
    EXPECT_EQ(info->preferredMode->height, c.mode.height);
    // A mode without a rate is timed at 60 Hz, which the NoRate case relies on.
    const double rate = c.mode.refreshRate > 0 ? c.mode.refreshRate : 60;
    // The rate of the mode the X server runs, whose clock is kept in 0.25 MHz steps.
    const std::optional<ModeTimings> runs = CvtTimings::reducedBlanking(c.mode.width, c.mode.height, rate);
    ASSERT_TRUE(runs);
    EXPECT_NEAR(info->preferredMode->refreshRate, CvtTimings::refreshOf(*runs), rate * 1e-9);
    // One clock step spread over the pixels of a frame bounds the distance from the requested
    // rate. For 1920x1080 at 60 Hz that is 250000 / (2080 x 1111), about 0.108 Hz; the 138.50 MHz
    // clock gives 59.934 Hz, 0.066 below.
    EXPECT_NEAR(info->preferredMode->refreshRate, rate, 0.25e6 / (double(runs->htotal) * runs->vtotal));

    EXPECT_EQ(info->monitorName, c.expectedName);
    EXPECT_EQ(info->serialText, QString::number(d.serialNum));
}

// UhdWideFields has a vendor and product wider than their fields, so only the low bits return:
// 0x2BCD and 0x5678. NotAscii expects one question mark per character, also for the one that takes
// two UTF-16 units; its literal is split because a hex escape would otherwise swallow the "c" and
// the "1" that follow. LargestActive uses 4095, the most that 12 bits hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, EdidRoundTrip,
    ::testing::Values(
        RoundTrip{
            "FullHd", descriptor("Studio", 0x4C2D, 0x0D01, 1, 527.04, 296.46), {1920, 1080, 60}, "Studio"},
        RoundTrip{"UhdWideFields",
                  descriptor("Wall", 0xFFFFABCD, 0x12345678, 0xFFFFFFFF, 1209.6, 680.4),
                  {3840, 2160, 60},
                  "Wall"},
        RoundTrip{"FastSmall",
                  descriptor("A name longer than thirteen", 1, 2, 3, 300, 170),
                  {1280, 720, 144},
                  "A name longer"},
        RoundTrip{"ThirteenExactly",
                  descriptor("Thirteen char", 7, 8, 9, 344, 193),
                  {1366, 768, 59.94},
                  "Thirteen char"},
        RoundTrip{"NotAscii",
                  descriptor(QString::fromUtf8("\xc3\x89"
                                               "cran \xf0\x9f\x96\xa5 n\xc2\xb0"
                                               "1"),
                             0x0610, 0xA044, 42, 600, 340),
                  {2560, 1440, 75},
                  "?cran ? n?1"},
        RoundTrip{"NoRate", descriptor("", 0xA5C1, 0xD01, 12, 203.2, 152.4), {800, 600, 0}, ""},
        RoundTrip{"LargestActive", descriptor("Tall", 5, 6, 7, 2000, 2000), {4095, 4095, 24}, "Tall"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Edid, StoresTheIdentityFieldsInTheirByteOrder)
{
    // The vendor is stored high byte first, the product and serial low byte first. The vendor's
    // bits above the low sixteen must not leak into the field.
    const DisplayDescriptor d = descriptor("X", 0x00011234, 0xABCD, 0x01020304, 527, 296);
    const QByteArray edid = Edid::build(d, nullptr);
    EXPECT_EQ(byteAt(edid, 8), 0x12);
    EXPECT_EQ(byteAt(edid, 9), 0x34);
    EXPECT_EQ(byteAt(edid, 10), 0xCD);
    EXPECT_EQ(byteAt(edid, 11), 0xAB);
    EXPECT_EQ(byteAt(edid, 12), 0x04);
    EXPECT_EQ(byteAt(edid, 15), 0x01);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(byteAt(edid, i), i == 0 || i == 7 ? 0x00 : 0xFF) << "header byte " << i;

    // Chromaticity: the low two bits of red, green (byte 25) and blue, white (26), then the high eight.
    const int chromaticity[] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
    // Red x is 0.64 x 1024, rounded to 655 or 0x28F: its high eight bits are 0xA3 and its low two
    // are 3. With low bits 2, 3 and 2 from red y, green x and green y, byte 25 becomes 0xEE.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(byteAt(edid, 25 + i), chromaticity[i]) << "byte " << 25 + i;

    // Without a mode: a dummy descriptor, the name, the serial text, a dummy.
    EXPECT_EQ(byteAt(edid, 54 + 3), 0x10);
    // The four 18-byte descriptors start at 54, 72, 90 and 108. Byte 3 of each is its tag, and the
    // 13 bytes of text start at byte 5, ended by a line feed and padded with spaces.
    EXPECT_EQ(byteAt(edid, 72 + 3), 0xFC);
    EXPECT_EQ(edid.mid(72 + 5, 13), QByteArray("X\n           "));
    EXPECT_EQ(byteAt(edid, 90 + 3), 0xFF);
    EXPECT_EQ(edid.mid(90 + 5, 13), QByteArray("16909060\n    "));
    EXPECT_EQ(byteAt(edid, 108 + 3), 0x10);
}

TEST(Edid, TimesFullHdLikeReducedBlanking)
{
    // 1920x1080 at 60 Hz with reduced blanking: 2080 x 1111 pixels in all, 138.50 MHz, as the
    // X server runs it.
    const DisplayMode mode{1920, 1080, 60};
    const QByteArray edid = Edid::build(descriptor("X", 1, 1, 1, 527, 296), &mode);
    // The clock is stored in units of 10 kHz, low byte first.
    EXPECT_EQ(byteAt(edid, 54) | (byteAt(edid, 55) << 8), 13850);
    // Sizes are split into a low byte and four high bits in a shared byte. The blanks are the
    // totals less the picture: 2080 - 1920 and 1111 - 1080.
    EXPECT_EQ(byteAt(edid, 57) | ((byteAt(edid, 58) & 0xF) << 8), 160) << "horizontal blank";
    EXPECT_EQ(byteAt(edid, 60) | ((byteAt(edid, 61) & 0xF) << 8), 31) << "vertical blank";
    EXPECT_EQ(byteAt(edid, 66) | ((byteAt(edid, 68) >> 4) << 8), 527) << "width in mm";
    EXPECT_EQ(byteAt(edid, 67) | ((byteAt(edid, 68) & 0xF) << 8), 296) << "height in mm";
}

TEST(Edid, DescribesTheModeTheServerIsGiven)
{
    // Common sizes, a rate off the usual ones, the smallest slow display, and modes only the
    // DisplayID extension holds.
    const DisplayMode modes[] = {{2560, 1440, 60}, {1920, 1080, 60}, {1366, 768, 59.94},
                                 {1280, 720, 144}, {3840, 2160, 60}, {320, 240, 24},
                                 {800, 600, 0},    {7680, 4320, 60}, {3840, 2160, 240}};
    for (const DisplayMode& mode : modes) {
        SCOPED_TRACE(testing::Message() << mode.width << "x" << mode.height << "@" << mode.refreshRate);
        const std::optional<ModeTimings> given = CvtTimings::reducedBlanking(
            mode.width, mode.height, mode.refreshRate > 0 ? mode.refreshRate : 60);
        ASSERT_TRUE(given);
        // Compares the whole timing exactly, where the round trip checks only the size and a rate
        // within a tolerance.
        EXPECT_EQ(test::describedMode(Edid::build(descriptor("X", 1, 1, 1, 527, 296), &mode)), *given);
    }
}

TEST(Edid, CarriesATimingTooLargeForTheBaseBlockInADisplayIdExtension)
{
    // The second mode shows 3840 x 2160 x 240 pixels, about 1991 million a second, before any
    // blanking is counted.
    const DisplayMode modes[] = {
        {7680, 4320, 60},  // actives past 12 bits
        {3840, 2160, 240}, // pixel clock past 655.35 MHz
    };
    const DisplayDescriptor d = descriptor("Big", 1, 2, 3, 1500, 850);
    for (const DisplayMode& mode : modes) {
        SCOPED_TRACE(std::to_string(mode.width) + "x" + std::to_string(mode.height));
        const QByteArray edid = Edid::build(d, &mode);
        ASSERT_EQ(edid.size(), 2 * Edid::blockSize);
        EXPECT_EQ(byteAt(edid, 126), 1) << "one extension block";
        EXPECT_EQ(byteAt(edid, 128), 0x70) << "DisplayID";
        EXPECT_EQ(checksumOf(edid.mid(Edid::blockSize)), 0);
        EXPECT_EQ(byteAt(edid, 24) & 0x02, 0) << "the base block's timing is not the native one";
        // The base block's timing is the mode at half its size.
        EXPECT_EQ(byteAt(edid, 56) | ((byteAt(edid, 58) >> 4) << 8), mode.width / 2);
        const std::optional<EdidInfo> info = Edid::parse(edid);
        ASSERT_TRUE(info);
        ASSERT_TRUE(info->preferredMode);
        EXPECT_EQ(info->preferredMode->width, mode.width);
        EXPECT_EQ(info->preferredMode->height, mode.height);
        // At that pixel rate, which both modes share, a 0.25 MHz clock step is at most about
        // 1.26e-4 of the refresh rate, inside this tolerance.
        EXPECT_NEAR(info->preferredMode->refreshRate, mode.refreshRate, mode.refreshRate * 2e-4);
        EXPECT_EQ(info->widthMM, 1500u) << "size from the base block's timing";
        // Without the extension, the base block's own timing is what is read.
        EXPECT_EQ(Edid::parse(edid.left(Edid::blockSize))->preferredMode->width, mode.width / 2);
    }
}

TEST(Edid, LeavesOutATimingWithNoTimeForThePicture)
{
    // A frame at 5000 Hz lasts 200 µs, less than the 460 µs that reduced blanking keeps for the
    // vertical blank alone.
    const DisplayMode mode{1920, 1080, 5000};
    const QByteArray edid = Edid::build(descriptor("Big", 1, 2, 3, 1500, 850), &mode);
    EXPECT_EQ(edid.size(), Edid::blockSize);
    const std::optional<EdidInfo> info = Edid::parse(edid);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->preferredMode);
    EXPECT_EQ(info->widthMM, 1500u) << "size from the centimetre fields";
    EXPECT_EQ(info->monitorName, QStringLiteral("Big"));
}

TEST(Edid, WithoutAModeHasNoTimingAndSizesInCentimetres)
{
    const std::optional<EdidInfo> info =
        Edid::parse(Edid::build(descriptor("Plain", 1, 2, 3, 527.4, 296.6), nullptr));
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->preferredMode);
    // 527.4 mm is rounded to 53 cm, so it reads back as 530.
    EXPECT_EQ(info->widthMM, 530u);
    EXPECT_EQ(info->heightMM, 300u);
    EXPECT_EQ(info->serialText, QStringLiteral("3"));
}

TEST(Edid, RefusesBlocksThatAreNotEdid)
{
    const DisplayMode mode{1920, 1080, 60};
    const QByteArray good = Edid::build(descriptor("Good", 1, 2, 3, 527, 296), &mode);
    ASSERT_TRUE(Edid::parse(good));

    QByteArray wrongHeader = good;
    wrongHeader[3] = 0;
    // With the checksum made right again, the header is the only reason left to refuse the block.
    fixChecksum(wrongHeader);
    QByteArray wrongChecksum = good;
    // Flipping the lowest bit moves the sum by one, so the header stays right and only the
    // checksum fails.
    wrongChecksum[100] = static_cast<char>(byteAt(good, 100) ^ 0x01);

    EXPECT_FALSE(Edid::parse(QByteArray()));
    EXPECT_FALSE(Edid::parse(good.left(Edid::blockSize - 1)));
    EXPECT_FALSE(Edid::parse(wrongHeader));
    EXPECT_FALSE(Edid::parse(wrongChecksum));
    // Extension blocks after the base block are not read.
    // Extension blocks after a base block with its native timing are not read.
    EXPECT_EQ(Edid::parse(good + QByteArray(128, '\x5A')), Edid::parse(good));
}

TEST(Edid, ReadsManufacturerLettersAndPaddedNames)
{
    // Three five-bit numbers, where 1 is A: 0x10AC splits into 4, 5 and 12, giving D, E and L.
    EXPECT_EQ(Edid::manufacturerLetters(0x10AC), QStringLiteral("DEL"));
    EXPECT_EQ(Edid::manufacturerLetters(0x4C2D), QStringLiteral("SAM"));
    EXPECT_EQ(Edid::manufacturerLetters(0x0421), QStringLiteral("AAA"));
    EXPECT_EQ(Edid::manufacturerLetters(0), QString());      // letter 0 is not a letter
    EXPECT_EQ(Edid::manufacturerLetters(0x7FFF), QString()); // nor is 31

    // A panel that pads its name with spaces and no line feed.
    QByteArray edid = Edid::build(descriptor("X", 1, 1, 1, 527, 296), nullptr);
    // The replacement is 13 bytes long too, so the descriptors after it stay in place.
    edid.replace(72 + 5, 13, "U2720Q       ");
    fixChecksum(edid);
    EXPECT_EQ(Edid::parse(edid)->monitorName, QStringLiteral("U2720Q"));
}

TEST(Edid, ParsesRandomBlobsWithoutReadingPastThem)
{
    // A fixed seed repeats the same blobs on each run with the same standard library, so a
    // reported round can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 300);
    const QByteArray header = Edid::build(descriptor("", 0, 0, 0, 0, 0), nullptr).left(8);
    for (int round = 0; round < 3000; ++round) {
        QByteArray blob(length(random), '\0');
        for (char& c : blob)
            c = static_cast<char>(byte(random));
        // Most rounds get past the header and checksum, so the descriptor decoding is reached.
        const bool valid = blob.size() >= Edid::blockSize && round % 4 != 0;
        if (valid) {
            // The header goes in before the checksum is computed, since its bytes count towards
            // the sum.
            blob.replace(0, 8, header);
            fixChecksum(blob);
        }
        // A detached copy of exactly this size, so that a read past it is caught by the sanitizers.
        const QByteArray exact(blob.constData(), blob.size());
        // Header and checksum alone decide whether parse accepts a blob: random version bytes and
        // descriptors must not make it refuse one.
        EXPECT_EQ(Edid::parse(exact).has_value(), valid) << "round " << round;
    }
}

} // namespace
} // namespace lumbra
