/*
 * Pins down how a monitor gets its name: sanitized() cleans and shortens the text, and unique()
 * adds a number if the result is already taken. Both keep to MonitorNaming::maxLength, which
 * counts UTF-16 units and not visible characters.
 */
#include "platform/x11/MonitorNaming.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

TEST(MonitorNaming, MakesTheNameSafe)
{
    // Line breaks and other controls each become one space, and runs are not merged: U+2028
    // between two spaces leaves three. The ends are trimmed, and if nothing remains the name is
    // made from the number passed, here 7.
    const std::pair<QString, QString> cases[] = {
        {"Studio", "Studio"},
        {"  Left\tof\ndesk  ", "Left of desk"},
        {QString::fromUtf8("Caf\xc3\xa9 \xe2\x80\xa8 1"), QString::fromUtf8("Caf\xc3\xa9   1")},
        {QString::fromLatin1("a\0b", 3), "a b"},
        {"", "Virtual 7"},
        {" \r\n\x7f ", "Virtual 7"},
        // Direction controls go without a trace; marks, being no controls, stay.
        {QStringLiteral("abc\u202Edef"), "abcdef"},
        {QStringLiteral("\u2067Left\u2069 \u202Adesk\u202C"), "Left desk"},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b\u202Ec"), "a bc"},
        {QStringLiteral("\u202E \u2066"), "Virtual 7"},
        {QStringLiteral("\u200FMain"), QStringLiteral("\u200FMain")},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(MonitorNaming::sanitized(name, 7), expected) << name.toStdString();
}

TEST(MonitorNaming, CutsLongNamesWithoutSplittingACharacter)
{
    EXPECT_EQ(MonitorNaming::sanitized(QString(100, 'x'), 1), QString(MonitorNaming::maxLength, 'x'));
    // A character outside the BMP takes two units; cutting between them would leave half of it.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x96\xa5");
    // This is maxLength + 1 units long, so only half of the pair would fit; the whole character
    // goes and the result is one unit short of the cap.
    const QString name = QString(MonitorNaming::maxLength - 1, 'x') + emoji;
    EXPECT_EQ(MonitorNaming::sanitized(name, 1), QString(MonitorNaming::maxLength - 1, 'x'));
}

TEST(MonitorNaming, NumbersNamesThatAreTaken)
{
    const std::vector<QString> taken = {"PHYS-1", "PHYS-1 (2)", "screen", "Other"};
    EXPECT_EQ(MonitorNaming::unique("Studio", taken), "Studio");
    EXPECT_EQ(MonitorNaming::unique("screen", taken), "screen (2)");
    // The name with (2) is taken too, so the count goes on to the first free number.
    EXPECT_EQ(MonitorNaming::unique("PHYS-1", taken), "PHYS-1 (3)");
    EXPECT_EQ(MonitorNaming::unique("other", taken), "other") << "X compares names exactly";
}

TEST(MonitorNaming, KeepsNumberedNamesWithinTheCap)
{
    const QString longName(MonitorNaming::maxLength, 'y');
    // The suffix takes four units, so the base has to lose four for the total to stay at the cap.
    const QString numbered = MonitorNaming::unique(longName, {longName});
    EXPECT_EQ(numbered.size(), MonitorNaming::maxLength);
    EXPECT_TRUE(numbered.endsWith(" (2)"));
}

} // namespace
} // namespace lumbra
