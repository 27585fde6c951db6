#include "platform/CvtTimings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumbra {

namespace {

constexpr double minVerticalBlankUs = 460;
constexpr std::uint32_t horizontalBlank = 160;
constexpr std::uint32_t horizontalSync = 32;
constexpr std::uint32_t horizontalFrontPorch = 48;
constexpr std::uint32_t verticalFrontPorch = 3;
constexpr std::uint32_t minVerticalBackPorch = 6;
constexpr double clockStepMHz = 0.25;
constexpr std::uint32_t maxSize = 32767;
// An EDID's detailed timing starts at 10 MHz (readers take a slower one for invalid data), so a
// small, slow mode gets a longer horizontal back porch instead, in whole 8-pixel cells.
constexpr double minClockMHz = 10;
constexpr std::uint32_t cellPixels = 8;

// The sync width tells a monitor the aspect ratio; sizes of no standard ratio get 10 lines.
std::uint32_t verticalSyncFor(std::uint32_t width, std::uint32_t height)
{
    const auto is = [&](std::uint32_t w, std::uint32_t h) { return height * w / h == width; };
    if (is(4, 3))
        return 4;
    if (is(16, 9))
        return 5;
    if (is(16, 10))
        return 6;
    if (is(5, 4) || is(15, 9))
        return 7;
    return 10;
}

} // namespace

std::optional<ModeTimings> CvtTimings::reducedBlanking(std::uint32_t width, std::uint32_t height,
                                                       double refresh)
{
    if (width == 0 || height == 0 || width > maxSize - horizontalBlank || height > maxSize / 2 ||
        !std::isfinite(refresh) || refresh < 1 || refresh > 1000)
        return std::nullopt;
    const std::uint32_t vsync = verticalSyncFor(width, height);
    const double linePeriodUs = (1e6 / refresh - minVerticalBlankUs) / height;
    if (linePeriodUs <= 0)
        return std::nullopt;
    const auto blankLines = static_cast<std::uint32_t>(std::floor(minVerticalBlankUs / linePeriodUs)) + 1;
    const std::uint32_t vblank = std::max(blankLines, verticalFrontPorch + vsync + minVerticalBackPorch);

    ModeTimings t;
    t.width = width;
    t.height = height;
    t.hsyncStart = width + horizontalFrontPorch;
    t.hsyncEnd = t.hsyncStart + horizontalSync;
    t.htotal = width + horizontalBlank;
    const double minTotal =
        std::ceil(minClockMHz * 1e6 / (refresh * (height + vblank)) / cellPixels) * cellPixels;
    if (minTotal > t.htotal) {
        if (minTotal > maxSize)
            return std::nullopt;
        t.htotal = static_cast<std::uint32_t>(minTotal);
    }
    t.vsyncStart = height + verticalFrontPorch;
    t.vsyncEnd = t.vsyncStart + vsync;
    t.vtotal = height + vblank;
    if (t.vtotal > maxSize)
        return std::nullopt;
    // A product that lands on a step must not fall below it by rounding.
    const double clockMHz =
        clockStepMHz * std::floor(refresh * t.vtotal * t.htotal / 1e6 / clockStepMHz + 1e-9);
    if (clockMHz * 1e6 > std::numeric_limits<std::uint32_t>::max() || clockMHz <= 0)
        return std::nullopt;
    t.dotClock = static_cast<std::uint32_t>(std::lround(clockMHz * 1e6));
    t.positiveHSync = true;
    t.positiveVSync = false;
    return t;
}

double CvtTimings::refreshOf(const ModeTimings& timings)
{
    const double pixels = double(timings.htotal) * timings.vtotal;
    return pixels > 0 ? timings.dotClock / pixels : 0;
}

} // namespace lumbra
