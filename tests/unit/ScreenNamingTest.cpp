/*
 * Checks how a screen gets its name from its EDID, and which name is used when the EDID has none.
 * The three tests go from the EDID alone, to an output with a connector name, to a record with a
 * full display name.
 */
#include "platform/x11/ScreenNaming.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

// An EDID manufacturer packs three letters of five bits each, with A as 1: 0x10AC holds 4, 5, 12,
// which is D, E, L. Zero therefore holds no letters.
constexpr std::uint16_t dell = 0x10AC;     // "DEL"
constexpr std::uint16_t goldstar = 0x1E6D; // "GSM"
constexpr std::uint16_t noLetters = 0;

EdidInfo edid(std::uint16_t manufacturer, std::uint16_t productCode, std::optional<QString> monitorName)
{
    EdidInfo info;
    info.manufacturer = manufacturer;
    info.productCode = productCode;
    info.monitorName = std::move(monitorName);
    return info;
}

TEST(ScreenNaming, NamesAPanelByItsEdid)
{
    struct Case {
        EdidInfo edid;
        QString expected;
    };
    // The letters go before the name unless it already begins with them in either case, so "Dell
    // U2720Q" stays and "GS" becomes "GSM GS". A missing or blank name is replaced by the product
    // code as four hex digits, 0x00AB giving "00AB".
    const Case cases[] = {
        {edid(dell, 0x40F4, "DELL U2720Q"), "DELL U2720Q"},
        {edid(dell, 0x40F4, "Dell U2720Q"), "Dell U2720Q"},
        {edid(goldstar, 0x5B7F, "LG ULTRAFINE"), "GSM LG ULTRAFINE"},
        {edid(goldstar, 0x5B7F, "GS"), "GSM GS"},
        {edid(dell, 0x40F4, std::nullopt), "DEL 40F4"},
        {edid(dell, 0x00AB, std::nullopt), "DEL 00AB"},
        {edid(dell, 0x40F4, ""), "DEL 40F4"},
        {edid(dell, 0x40F4, "   "), "DEL 40F4"},
        {edid(noLetters, 0x40F4, "Panel"), "Panel"},
        {edid(noLetters, 0x40F4, std::nullopt), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenNaming::ofEdid(c.edid), c.expected)
            << c.edid.monitorName.value_or("(no name)").toStdString();
    }
}

TEST(ScreenNaming, AnOutputWithoutANameInItsEdidKeepsItsMonitorsName)
{
    EXPECT_EQ(ScreenNaming::ofOutput(edid(dell, 0x40F4, "DELL U2720Q"), "DP-1"), "DELL U2720Q");
    EXPECT_EQ(ScreenNaming::ofOutput(edid(noLetters, 1, std::nullopt), "DP-1"), "DP-1");
    EXPECT_EQ(ScreenNaming::ofOutput(std::nullopt, "DP-1"), "DP-1");
}

TEST(ScreenNaming, ALumbraMonitorIsNamedAsItsDisplay)
{
    const QString full = "Studio monitor on the left of the desk, the one by the window, 27 inch";
    // An EDID name has room for 13 characters, where "Studio monito" breaks off; the record's own
    // name is whole and comes first.
    EXPECT_EQ(ScreenNaming::ofRecord(full, edid(dell, 1, "Studio monito"), "Studio (2)"), full);
    EXPECT_EQ(ScreenNaming::ofRecord("", edid(dell, 1, "Studio"), "Studio (2)"), "Studio")
        << "the EDID's name as it is, without letters";
    EXPECT_EQ(ScreenNaming::ofRecord("", edid(dell, 1, std::nullopt), "Studio (2)"), "Studio (2)");
    EXPECT_EQ(ScreenNaming::ofRecord("", std::nullopt, "Studio (2)"), "Studio (2)");
}

} // namespace
} // namespace lumbra
