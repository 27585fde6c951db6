/*
 * Derives a complete display mode from a size and a refresh rate. Horizontal blanking is a fixed
 * number of pixels, while vertical blanking is a minimum time converted to lines, so it grows with
 * the refresh rate. The pixel clock comes last because it depends on both totals.
 */
#include "platform/x11/CvtTimings.h"

#include <algorithm>
#include <cmath>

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

// The sync width tells a monitor the aspect ratio; sizes of no standard ratio get 10 lines.
std::uint32_t verticalSyncFor(std::uint32_t width, std::uint32_t height)
{
    // The division rounds down and the match must be exact: for 1366x768, 768 * 16 / 9 gives 1365,
    // so it does not count as 16:9.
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
    // The width limit keeps htotal within maxSize. NaN would slip through both refresh
    // comparisons, hence isfinite.
    if (width == 0 || height == 0 || width > maxSize - horizontalBlank || height > maxSize / 2 ||
        !std::isfinite(refresh) || refresh < 1 || refresh > 1000)
        return std::nullopt;
    const std::uint32_t vsync = verticalSyncFor(width, height);
    // For 1920x1080 at 60 Hz: (16666.67 - 460) / 1080 is about 15.006 us a line, so 460 us takes
    // 31 lines and vtotal is 1111.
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
    t.vsyncStart = height + verticalFrontPorch;
    t.vsyncEnd = t.vsyncStart + vsync;
    t.vtotal = height + vblank;
    if (t.vtotal > maxSize)
        return std::nullopt;
    // Rounding down to the clock step puts the real rate at or just below the requested one: 60 *
    // 1111 * 2080 is 138.65 MHz, which becomes 138.5 MHz, or about 59.93 Hz.
    const double clockMHz = clockStepMHz * std::floor(refresh * t.vtotal * t.htotal / 1e6 / clockStepMHz);
    t.dotClock = static_cast<std::uint32_t>(std::lround(clockMHz * 1e6));
    t.positiveHSync = true;
    t.positiveVSync = false;
    return t;
}

} // namespace lumbra
