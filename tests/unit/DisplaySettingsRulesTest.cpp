/*
 * Checks the rules behind the display settings: which size a preset or custom entry gives, which
 * preset a size belongs to, which refresh rates are offered and how a rate is written. Case tables
 * feed three parameterised suites, and plain tests cover the lists and the preset labels. The
 * tests change no shared state, so their order doesn't matter. The PrintTo overloads only shape
 * what GoogleTest prints for a case.
 */
#include "ui/DisplaySettingsRules.h"

#include <ostream>
#include <vector>

#include <QStringList>

#include <gtest/gtest.h>

using namespace lumbra;

// GoogleTest finds PrintTo through the namespace of the argument's type, so the overload for QSize
// has to stand outside the unnamed namespace below, while those for the case structs sit inside it
// with their types.
static void PrintTo(const QSize& size, std::ostream* os)
{
    *os << size.width() << " × " << size.height();
}

namespace {

constexpr int custom = DisplaySettingsRules::customPresetIndex;
// The order counts as well as the values, since the tests compare whole vectors element by
// element.
const std::vector<double> standardRates{60, 59.94, 50, 30, 29.97, 25, 24};

QStringList labels(const std::vector<double>& rates)
{
    QStringList result;
    for (double rate : rates)
        result << DisplaySettingsRules::formatRefreshRate(rate);
    return result;
}

struct ResolveCase {
    int presetIndex;
    int customWidth;
    int customHeight;
    QSize size;
};

struct MatchCase {
    int width;
    int height;
    int presetIndex;
};

struct LabelCase {
    double rate;
    const char* label;
};

void PrintTo(const ResolveCase& c, std::ostream* os)
{
    *os << "preset " << c.presetIndex << ", custom " << c.customWidth << " × " << c.customHeight;
}

void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.width << " × " << c.height;
}

void PrintTo(const LabelCase& c, std::ostream* os)
{
    *os << c.label;
}

// One fixture per case type, because TestWithParam is tied to a single parameter type.
class ResolvedSize : public testing::TestWithParam<ResolveCase> {};
class PresetMatch : public testing::TestWithParam<MatchCase> {};
class RateLabel : public testing::TestWithParam<LabelCase> {};

} // namespace

TEST(DisplaySettingsRules, EveryPresetLabelNamesItsOwnSize)
{
    for (const ResolutionPreset& preset : DisplaySettingsRules::resolutionPresets) {
        const QString label = preset.label.toString();
        // The opening bracket closes off the height, so a label reading 1280 × 7200 can't pass for
        // a height of 720.
        EXPECT_TRUE(label.startsWith(QStringLiteral("%1 × %2 (").arg(preset.width).arg(preset.height)))
            << label.toStdString();
    }
}

// With a preset index the custom numbers must be ignored: index 4 with 3000 × 2000 still gives
// 3840 × 2160.
TEST_P(ResolvedSize, IsThePresetsSizeOrTheCustomOneUnclamped)
{
    const ResolveCase& c = GetParam();
    EXPECT_EQ(DisplaySettingsRules::resolvedSize(c.presetIndex, c.customWidth, c.customHeight), c.size);
}

INSTANTIATE_TEST_SUITE_P(
    DisplaySettingsRules, ResolvedSize,
    testing::Values(ResolveCase{4, 3000, 2000, {3840, 2160}}, ResolveCase{0, 3000, 2000, {1280, 720}},
                    ResolveCase{7, 3000, 2000, {1280, 800}}, ResolveCase{custom, 3000, 2000, {3000, 2000}},
                    // Far outside what a display may be: passed on as typed.
                    ResolveCase{custom, 100, 100, {100, 100}}, ResolveCase{custom, 0, -5, {0, -5}},
                    ResolveCase{custom, 20000, 9000, {20000, 9000}}));

// A size without a preset gives the custom index, the same value that makes resolvedSize return
// the typed numbers.
TEST_P(PresetMatch, FindsTheFirstPresetOfExactlyThatSize)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(DisplaySettingsRules::matchPreset(c.width, c.height), c.presetIndex);
}

INSTANTIATE_TEST_SUITE_P(DisplaySettingsRules, PresetMatch,
                         testing::Values(MatchCase{1280, 720, 0}, MatchCase{1920, 1080, 1},
                                         MatchCase{4096, 2160, 5}, MatchCase{1024, 768, 6},
                                         MatchCase{1280, 800, 7}, MatchCase{3840, 1080, custom},
                                         // Rotated, and a width of one preset with the height of another.
                                         MatchCase{1080, 1920, custom}, MatchCase{1280, 1080, custom},
                                         MatchCase{0, 0, custom}));

TEST(DisplaySettingsRules, AStandardRateIsOfferedWithTheOtherStandardOnes)
{
    for (double rate : standardRates)
        EXPECT_EQ(DisplaySettingsRules::refreshRateOptions(rate), standardRates) << rate;
}

TEST(DisplaySettingsRules, AnUnusualRateIsOfferedAfterTheStandardOnes)
{
    std::vector<double> expected = standardRates;
    // 120 goes to the end although it is the highest rate: the options are not sorted again.
    expected.push_back(120);
    const std::vector<double> options = DisplaySettingsRules::refreshRateOptions(120);
    EXPECT_EQ(options, expected);
    EXPECT_EQ(DisplaySettingsRules::formatRefreshRate(options.back()), QStringLiteral("120 Hz"));
}

// A copied monitor's 60.0001985939548 Hz is one entry with 60 Hz, holding the monitor's own rate.
TEST(DisplaySettingsRules, ARateAHairOffAStandardOneTakesItsPlace)
{
    for (const double rate : {59.94 + 0.0001, 60.0001985939548, 24 - 0.009}) {
        const std::vector<double> options = DisplaySettingsRules::refreshRateOptions(rate);
        ASSERT_EQ(options.size(), standardRates.size()) << rate;
        // The comparison is exact, so an entry snapped to the standard value would count as 0
        // here.
        EXPECT_EQ(std::count(options.begin(), options.end(), rate), 1) << rate;
        QStringList shown = labels(options);
        // removeDuplicates returns how many strings it dropped; 60 and 60.0002 both read "60 Hz",
        // so offering both would give 1.
        EXPECT_EQ(shown.removeDuplicates(), 0) << rate;
    }
    // Just beyond the tolerance it is an entry of its own.
    EXPECT_EQ(DisplaySettingsRules::refreshRateOptions(59.94 + 0.011).size(), standardRates.size() + 1);
}

// Both steps show in 1234.5678: to a thousandth it is 1234.568, and six significant digits then
// leave 1234.57. 143.8566 becomes 143.857, which has just six digits and so stays whole.
TEST_P(RateLabel, IsRoundedToAThousandthThenPrintedShortest)
{
    const LabelCase& c = GetParam();
    EXPECT_EQ(DisplaySettingsRules::formatRefreshRate(c.rate), QString::fromUtf8(c.label));
}

INSTANTIATE_TEST_SUITE_P(
    DisplaySettingsRules, RateLabel,
    testing::Values(LabelCase{60, "60 Hz"}, LabelCase{59.94, "59.94 Hz"}, LabelCase{29.97, "29.97 Hz"},
                    LabelCase{24, "24 Hz"}, LabelCase{120, "120 Hz"}, LabelCase{59.94 + 0.0001, "59.94 Hz"},
                    LabelCase{143.856 + 0.0006, "143.857 Hz"},
                    // Exactly half a thousandth (62.5 thousandths): away from zero on either side.
                    LabelCase{0.0625, "0.063 Hz"}, LabelCase{-0.0625, "-0.063 Hz"},
                    // Six significant digits win over the three decimals.
                    LabelCase{1234.5678, "1234.57 Hz"}, LabelCase{1e6, "1e+06 Hz"}));
