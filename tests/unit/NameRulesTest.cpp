#include "model/NameRules.h"

#include <gtest/gtest.h>

namespace lumbra {
namespace {

QString units(std::initializer_list<char16_t> codes)
{
    QString text;
    for (const char16_t code : codes)
        text += QChar(code);
    return text;
}

TEST(NameRules, RefusesOnlyTextThatIsNotValidUnicodeAndSaysWhere)
{
    struct Case {
        QString name;
        std::optional<QString> problem;
    };
    const auto unpaired = [](int character, const char* code) {
        return QStringLiteral(
                   "The name is not valid Unicode: character %1 is half of a surrogate pair (U+%2) "
                   "without its other half.")
            .arg(character)
            .arg(QLatin1StringView(code));
    };
    const Case cases[] = {
        {QStringLiteral("Studio"), std::nullopt},
        {QString(), std::nullopt},
        // Kept as typed; only what reaches a display server is cleaned.
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b\u202Ec"), std::nullopt},
        {QStringLiteral("🖥 Studio"), std::nullopt},
        {units({0xD800, u'x'}), unpaired(1, "D800")},
        {units({u'x', 0xDC00}), unpaired(2, "DC00")},
        // A pair in the wrong order is two halves; the whole pair before counts as one character.
        {QStringLiteral("🖥") + units({0xDDA5, 0xD83D}), unpaired(2, "DDA5")},
        {QStringLiteral("ab") + units({0xDBFF}), unpaired(3, "DBFF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name.toUcs4()));
        EXPECT_EQ(NameRules::problem(c.name), c.problem);
    }
}

} // namespace
} // namespace lumbra
