/*
 * Checks how monitors get their numbers: from a three-letter vendor code, from text that holds a
 * number, or, for a foreign monitor, from all four of its names together.
 */
#include "platform/gnome/MonitorNumbers.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

TEST(MonitorNumbers, VendorNumberPacksThreeCapitalsAsEdidDoes)
{
    // Each letter takes five bits, with A as 1. For DEL that is 4, 5 and 12: 0x1000 + 0xA0 + 0xC =
    // 0x10AC. Anything but exactly three capitals gives 0.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"DEL", 0x10AC}, {"GSM", 0x1E6D}, {"AAA", 0x0421}, {"ZZZ", 0x6B5A}, {"MetaVendor", 0},
        {"del", 0},      {"DE", 0},       {"D3L", 0},      {"", 0},
    };
    for (const auto& [vendor, expected] : cases)
        EXPECT_EQ(MonitorNumbers::vendorNumber(QString::fromLatin1(vendor)), expected) << vendor;
}

TEST(MonitorNumbers, ParsedNumberReadsDecimalAndHexadecimal)
{
    // Hexadecimal needs its prefix, so "ABC123" gives 0. So does 0x1FFFFFFFF, which takes 33 bits,
    // instead of being cut down to 32.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"0x000001", 1},
        {"0x0747", 0x747},
        {"0XFF", 255},
        {"12345", 12345},
        {" 7 ", 7},
        {"0x", 0},
        {"0x1FFFFFFFF", 0},
        {"ABC123", 0},
        {"Virtual remote monitor", 0},
        {"", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(MonitorNumbers::parsedNumber(QString::fromLatin1(text)), expected) << text;
}

TEST(MonitorNumbers, ForeignNumbersLieAboveOwnOnesAndTellEveryNameApart)
{
    const MutterMonitorKey key{"DP-1", "DEL", "DELL U2720Q", "ABC"};
    const MutterMonitorKey others[] = {
        {"DP-2", "DEL", "DELL U2720Q", "ABC"},
        {"DP-1", "GSM", "DELL U2720Q", "ABC"},
        {"DP-1", "DEL", "DELL U2720", "ABC"},
        {"DP-1", "DEL", "DELL U2720Q", "ABD"},
        // The same letters split differently between two names.
        {"DP-1D", "EL", "DELL U2720Q", "ABC"},
    };
    const std::uint32_t number = MonitorNumbers::foreignNumber(key);
    EXPECT_GT(number, MonitorNumbers::lastOwnNumber);
    // A copy must give the same number, so it depends on the names and not on the object.
    EXPECT_EQ(MonitorNumbers::foreignNumber(MutterMonitorKey(key)), number);
    for (const MutterMonitorKey& other : others) {
        EXPECT_GT(MonitorNumbers::foreignNumber(other), MonitorNumbers::lastOwnNumber);
        EXPECT_NE(MonitorNumbers::foreignNumber(other), number) << other.connector.toStdString();
    }
}

} // namespace
} // namespace lumbra
