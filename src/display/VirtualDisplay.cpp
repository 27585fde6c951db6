/*
 * Turns a display configuration into a live virtual display, or into a reason for refusal. The
 * configuration is first checked and translated into a descriptor, the service creates a display
 * from that, and the mode is applied to the new handle. Only when all three succeed does an object
 * come into being, which then owns the handle and keeps the configuration and settings it was made
 * with.
 */
#include "display/VirtualDisplay.h"

#include <limits>

namespace lumbra {

namespace {

constexpr auto uint32Max = std::numeric_limits<std::uint32_t>::max();

bool fitsPixelCount(std::int64_t value)
{
    // A display of zero pixels is no display; larger values than 32 bits cannot be passed on.
    return value >= 1 && value <= static_cast<std::int64_t>(uint32Max);
}

} // namespace

std::optional<DisplayDescriptor> VirtualDisplay::descriptorFor(const DisplayConfig& config)
{
    if (!fitsPixelCount(config.width) || !fitsPixelCount(config.height))
        return std::nullopt;
    // The default product number is the serial plus a base, so the limit is tested by subtraction,
    // before the sum could wrap. A serial of exactly uint32Max - defaultProductBase still passes
    // and yields uint32Max; one more is refused. An explicit product number skips the test.
    if (!config.productID && config.serial > uint32Max - defaultProductBase)
        return std::nullopt;

    DisplayDescriptor d;
    d.name = config.name;
    d.maxPixelsWide = static_cast<std::uint32_t>(config.width);
    d.maxPixelsHigh = static_cast<std::uint32_t>(config.height);
    // The physical size is taken only as a pair: if either side is missing or not above 0, both
    // are derived from the pixels, which keeps the millimetres in the picture's proportions.
    if (config.widthMM && config.heightMM && *config.widthMM > 0 && *config.heightMM > 0) {
        d.widthMM = *config.widthMM;
        d.heightMM = *config.heightMM;
    } else {
        d.widthMM = static_cast<double>(config.width) * millimetresPerPixel;
        d.heightMM = static_cast<double>(config.height) * millimetresPerPixel;
    }
    d.vendorID = config.vendorID.value_or(defaultVendorID);
    d.productID = config.productID.value_or(config.serial + defaultProductBase);
    d.serialNum = config.serial;
    d.whitePoint = {0.3125, 0.3291};
    d.redPrimary = {0.64, 0.33};
    d.greenPrimary = {0.3, 0.6};
    d.bluePrimary = {0.15, 0.06};
    return d;
}

// Checks nothing itself: the casts to 32 bits keep their values only for a configuration that
// descriptorFor() has accepted, so create() calls that first.
DisplaySettings VirtualDisplay::settingsFor(const DisplayConfig& config)
{
    DisplaySettings settings;
    settings.hiDPI = 0;
    settings.modes = {DisplayMode{static_cast<std::uint32_t>(config.width),
                                  static_cast<std::uint32_t>(config.height), config.refreshRate}};
    return settings;
}

VirtualDisplay::Created VirtualDisplay::create(const DisplayConfig& config, VirtualDisplayService& service)
{
    const auto refuse = [](DisplayRefusal why) { return Created::failed(why); };
    const std::optional<DisplayDescriptor> descriptor = descriptorFor(config);
    if (!descriptor)
        return refuse(DisplayRefusal::UnsupportedSize);
    VirtualDisplayService::Created created = service.createDisplay(*descriptor);
    if (!created)
        return refuse(created.reason());
    std::unique_ptr<VirtualDisplayHandle> display = std::move(created.value());
    DisplaySettings settings = settingsFor(config);
    // A refused mode ends the display again: the handle is released on return.
    if (!display->applySettings(settings))
        return refuse(DisplayRefusal::ModeRefused);
    return Created::done(
        std::shared_ptr<VirtualDisplay>(new VirtualDisplay(config, std::move(display), std::move(settings))));
}

VirtualDisplay::VirtualDisplay(DisplayConfig config, std::unique_ptr<VirtualDisplayHandle> display,
                               DisplaySettings settings)
    : m_config(std::move(config)), m_display(std::move(display)), m_settings(std::move(settings))
{}

} // namespace lumbra
