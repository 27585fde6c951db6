#include "ui/DisplayRow.h"

#include <optional>

#include <QRect>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

DisplayConfig record(const QString& name, std::int64_t width, std::int64_t height, double rate,
                     std::uint32_t serial)
{
    return DisplayConfig{QUuid::createUuid(), name, width, height, rate, serial, {}, {}, {}, {}};
}

} // namespace

// The details name the display as the server does and say where the server has it, leaving out
// what it does not tell; the name is outside text, shown isolated, cut and without control characters.
TEST(DisplayRowTest, DetailsNameTheRateAndWhereTheServerHasTheDisplay)
{
    const DisplayConfig odd = record("Odd", 1920, 1080, 59.94, 1);
    const QString size = QStringLiteral("1920 × 1080 @ 59.94 Hz");
    const auto isolated = [](const QString& text) { return QChar(0x2068) + text + QChar(0x2069); };
    struct Case {
        QString serverName;
        std::optional<QRect> geometry;
        QString expected;
    };
    const Case cases[] = {
        {"DP-1", QRect(1920, 0, 1920, 1080), size + " · " + isolated("DP-1") + " at 1920, 0"},
        {"Meta-2", QRect(-1280, 360, 1280, 720), size + " · " + isolated("Meta-2") + " at -1280, 360"},
        {"DP-1", std::nullopt, size + " · " + isolated("DP-1")},
        {"", QRect(0, 1080, 1920, 1080), size + " · At 0, 1080"},
        {"", std::nullopt, size},
        {QStringLiteral("A\u202E%1\nB"), QRect(5, 6, 7, 8), size + " · " + isolated("A%1B") + " at 5, 6"},
        {QStringLiteral("\n\t"), std::nullopt, size},
        {QString(40, u'W'), std::nullopt, size + " · " + isolated(QString(24, u'W') + "…")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayRow::details(odd, c.serverName, c.geometry), c.expected) << c.expected.toStdString();
}
