#include "platform/FrameScaler.h"

#include <random>

#include <QImage>

#include <gtest/gtest.h>

using namespace lumbra;

namespace {

// A BGRx picture whose fourth bytes are not 0xFF, as producers leave them.
QImage noise(QSize size, unsigned seed)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = random() & 0x12FFFFFFu;
    }
    return image;
}

QImage scaledWhole(FrameScaler& scaler, const QImage& source)
{
    QImage out(scaler.target(), QImage::Format_RGB32);
    out.fill(0);
    scaler.scale(source.constBits(), int(source.bytesPerLine()), out.rect(), out);
    return out;
}

} // namespace

// A box up to two pixels wide (or tall) is averaged whole; a wider one over every other column
// (row) from its first, as a bilinear filter reads two of four.
TEST(FrameScalerTest, EachPixelIsTheRoundedMeanOfItsBoxsSamples)
{
    // One row of five grey levels into two pixels: boxes of two and three source pixels.
    QImage row(5, 1, QImage::Format_RGB32);
    const int levels[] = {10, 20, 100, 101, 103};
    for (int x = 0; x < 5; ++x)
        row.setPixel(x, 0, qRgb(levels[x], 255 - levels[x], 0));
    FrameScaler scaler;
    scaler.setGeometry(row.size(), QSize(2, 1));
    QImage out = scaledWhole(scaler, row);
    EXPECT_EQ(out.pixel(0, 0), qRgb(15, 240, 0));  // (10 + 20) / 2
    EXPECT_EQ(out.pixel(1, 0), qRgb(102, 154, 0)); // (100 + 103) / 2 = 101.5, (155 + 152) / 2 = 153.5

    // A column of four into one: rows 0 and 2.
    QImage column(1, 4, QImage::Format_RGB32);
    const int down[] = {40, 0, 80, 0};
    for (int y = 0; y < 4; ++y)
        column.setPixel(0, y, qRgb(down[y], 0, 0));
    scaler.setGeometry(column.size(), QSize(1, 1));
    out = scaledWhole(scaler, column);
    EXPECT_EQ(out.pixel(0, 0), qRgb(60, 0, 0));
}

TEST(FrameScalerTest, RedoingTheTargetAreaOfAChangeGivesWhatAWholeRescaleGives)
{
    struct Case {
        QSize source;
        QSize target;
    };
    const Case cases[] = {
        {{1920, 1080}, {480, 270}}, // a whole ratio
        {{1000, 700}, {333, 233}},  // boxes of uneven sizes
        {{700, 600}, {3, 2}},       // boxes too tall for 16-bit sums
        {{64, 48}, {64, 48}},       // the picture's own size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height() << " -> "
                                        << c.target.width() << "x" << c.target.height());
        FrameScaler scaler;
        scaler.setGeometry(c.source, c.target);
        ASSERT_EQ(scaler.target(), c.target);
        QImage source = noise(c.source, 1);
        QImage kept = scaledWhole(scaler, source);
        for (int y = 0; y < kept.height(); ++y) {
            for (int x = 0; x < kept.width(); ++x) {
                ASSERT_EQ(qAlpha(kept.pixel(x, y)), 255);
            }
        }

        const QRect changed(c.source.width() / 3, c.source.height() / 4, c.source.width() / 5 + 1, 7);
        const QImage patch = noise(changed.size(), 2);
        for (int y = 0; y < changed.height(); ++y)
            std::memcpy(source.scanLine(changed.y() + y) + changed.x() * 4, patch.constScanLine(y),
                        std::size_t(changed.width()) * 4);
        const QRect redo = scaler.targetArea(changed);
        const QImage before = kept;
        scaler.scale(source.constBits(), int(source.bytesPerLine()), redo, kept);

        EXPECT_EQ(kept, scaledWhole(scaler, source));
        // Nothing outside the area was touched.
        for (int y = 0; y < kept.height(); ++y) {
            for (int x = 0; x < kept.width(); ++x) {
                if (!redo.contains(x, y)) {
                    ASSERT_EQ(kept.pixel(x, y), before.pixel(x, y)) << x << "," << y;
                }
            }
        }
    }
}
