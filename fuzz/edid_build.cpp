// A display descriptor and mode made from the bytes: the block built for them must read back
// with every identifying value the format has room for.
#include "FuzzCheck.h"
#include "platform/Edid.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include <QList>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using lumbra::fuzz::check;

// Mostly a value in [lo, hi], sometimes any finite double or one that is not finite.
double number(FuzzedDataProvider& in, double lo, double hi)
{
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return std::numeric_limits<double>::infinity();
    case 2:
        return -std::numeric_limits<double>::infinity();
    case 3:
        return in.ConsumeFloatingPoint<double>();
    default:
        return in.ConsumeFloatingPointInRange(lo, hi);
    }
}

std::uint32_t pixels(FuzzedDataProvider& in)
{
    return in.ConsumeBool() ? in.ConsumeIntegral<std::uint32_t>()
                            : in.ConsumeIntegralInRange<std::uint32_t>(0, 4200);
}

lumbra::Chromaticity chromaticity(FuzzedDataProvider& in)
{
    const double x = number(in, -0.1, 1.1);
    return {x, number(in, -0.1, 1.1)};
}

// Ten bits in 1/1024 steps: a coordinate in range reads back within half a step.
void checkChromaticity(double given, double read)
{
    const double steps = std::round(given * 1024);
    if (std::isfinite(given) && steps >= 0 && steps <= 1023)
        check(std::abs(read - given) <= 0.5 / 1024 + 1e-12, "a chromaticity coordinate reads back");
}

// The name descriptor holds 13 printable ASCII characters; the rest become '?' or are cut off.
QString storedName(const QString& name)
{
    QString stored;
    for (const uint c : name.toUcs4()) {
        if (stored.size() == lumbra::Edid::nameLength)
            break;
        stored += c >= 0x20 && c < 0x7F ? QChar(char16_t(c)) : QChar(u'?');
    }
    return stored.trimmed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumbra;

    FuzzedDataProvider in(data, size);
    DisplayDescriptor d;
    d.name = QString::fromStdString(in.ConsumeRandomLengthString(40));
    d.maxPixelsWide = pixels(in);
    d.maxPixelsHigh = pixels(in);
    d.widthMM = number(in, -10, 50000);
    d.heightMM = number(in, -10, 50000);
    d.vendorID = in.ConsumeIntegral<std::uint32_t>();
    d.productID = in.ConsumeIntegral<std::uint32_t>();
    d.serialNum = in.ConsumeIntegral<std::uint32_t>();
    d.whitePoint = chromaticity(in);
    d.redPrimary = chromaticity(in);
    d.greenPrimary = chromaticity(in);
    d.bluePrimary = chromaticity(in);
    std::optional<DisplayMode> mode;
    if (in.ConsumeBool()) {
        const std::uint32_t width = pixels(in);
        const std::uint32_t height = pixels(in);
        mode = DisplayMode{width, height, number(in, 0, 500)};
    }

    const QByteArray block = Edid::build(d, mode ? &*mode : nullptr);
    check(block.size() == Edid::blockSize || block.size() == 2 * Edid::blockSize,
          "the base block, and a DisplayID extension for a mode it cannot hold");
    const std::optional<EdidInfo> info = Edid::parse(block);
    check(info.has_value(), "the built block parses");

    check(info->manufacturer == (d.vendorID & 0x7FFF),
          "the manufacturer reads back without its reserved bit");
    check(info->productCode == (d.productID & 0xFFFF), "the product code reads back");
    check(info->serialNumber == d.serialNum, "the serial number reads back");
    check(info->serialText == QString::number(d.serialNum), "the serial text reads back");
    check(info->monitorName == storedName(d.name), "the name reads back as far as it fits");
    checkChromaticity(d.whitePoint.x, info->whitePoint.x);
    checkChromaticity(d.whitePoint.y, info->whitePoint.y);
    checkChromaticity(d.redPrimary.x, info->redPrimary.x);
    checkChromaticity(d.redPrimary.y, info->redPrimary.y);
    checkChromaticity(d.greenPrimary.x, info->greenPrimary.x);
    checkChromaticity(d.greenPrimary.y, info->greenPrimary.y);
    checkChromaticity(d.bluePrimary.x, info->bluePrimary.x);
    checkChromaticity(d.bluePrimary.y, info->bluePrimary.y);

    check(mode || !info->preferredMode, "no preferred timing without a mode");
    const auto inRange = [](double mm, double lo, double hi) { return mm >= lo && mm < hi; };
    if (info->preferredMode) {
        check(info->preferredMode->width == mode->width && info->preferredMode->height == mode->height,
              "the timing has the mode's size");
        // The pixel clock is the X server's, rounded down to 0.25 MHz, so the rate is off by at
        // most a step over the frame's pixels, blanking included (at least 160 columns and 15 lines).
        const double rate = mode->refreshRate > 0 ? mode->refreshRate : 60;
        const double bound = 0.25e6 / ((mode->width + 160.0) * (mode->height + 15.0));
        check(std::abs(info->preferredMode->refreshRate - rate) <= bound * (1 + 1e-9),
              "the timing has the mode's rate");
        // Whole millimetres in 12 bits.
        if (inRange(d.widthMM, 0.5, 4095.5) && inRange(d.heightMM, 0.5, 4095.5))
            check(info->widthMM == std::round(d.widthMM) && info->heightMM == std::round(d.heightMM),
                  "the size in millimetres reads back");
    } else {
        // Whole centimetres in one byte each.
        if (inRange(d.widthMM, 5, 2545))
            check(info->widthMM == std::round(d.widthMM / 10) * 10, "the width in centimetres reads back");
        if (inRange(d.heightMM, 5, 2545))
            check(info->heightMM == std::round(d.heightMM / 10) * 10, "the height in centimetres reads back");
    }
    return 0;
}
