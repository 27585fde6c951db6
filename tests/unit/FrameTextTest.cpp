/*
 * Checks the text form of a frame, {{x, y}, {width, height}}, in both directions: what parse
 * accepts and refuses, how format writes numbers, and that parse reads back what format wrote.
 */
#include "preview/FrameText.h"

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

struct ParseCase {
    const char* text;
    // Empty when parse must refuse the text.
    std::optional<QRectF> frame;
};

class FrameTextParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FrameTextParse, ReadsOnlyTheWholeForm)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(FrameText::parse(QString::fromUtf8(c.text)), c.frame) << c.text;
}

// Spaces, signs, bare points and exponents are accepted, so 1e3 gives 1000. A comma only
// separates, so "1,5, 2" is three numbers where two belong, and 1e999 is refused because it
// overflows a double.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameTextParse,
    ::testing::Values(ParseCase{"{{100, 200}, {640, 360}}", QRectF(100, 200, 640, 360)},
                      ParseCase{"{{-1440.5, -24}, {79.5, 1e3}}", QRectF(-1440.5, -24, 79.5, 1000)},
                      ParseCase{"  { { 1 ,2 } , { 3, 4 } }  ", QRectF(1, 2, 3, 4)},
                      ParseCase{"{{+1, .5}, {3., 4}}", QRectF(1, 0.5, 3, 4)}, ParseCase{"", std::nullopt},
                      ParseCase{"{{1, 2}, {3}}", std::nullopt},
                      ParseCase{"{{1, 2}, {3, 4}} extra", std::nullopt},
                      ParseCase{"{1, 2, 3, 4}", std::nullopt}, ParseCase{"{{1, 2}, {nan, 4}}", std::nullopt},
                      ParseCase{"{{1, 2}, {1e999, 4}}", std::nullopt},
                      ParseCase{"{{1,5, 2}, {3, 4}}", std::nullopt}));

TEST(FrameText, WritesTheReadableForm)
{
    EXPECT_EQ(FrameText::format(QRectF(100, 200, 640, 360)), QStringLiteral("{{100, 200}, {640, 360}}"));
    EXPECT_EQ(FrameText::format(QRectF(-0.0, -24, 79.5, 853.25)),
              QStringLiteral("{{0, -24}, {79.5, 853.25}}"));
}

TEST(FrameText, ReadsBackWhatItWrites)
{
    // -2/3 has no finite decimal form, so format has to write enough digits for the value to come
    // back.
    for (const QRectF& frame : {QRectF(0.1, -2.0 / 3.0, 1e-7, 123456789.125), QRectF(-32768, 65535, 1, 0)})
        EXPECT_EQ(FrameText::parse(FrameText::format(frame)), frame);
}

} // namespace
