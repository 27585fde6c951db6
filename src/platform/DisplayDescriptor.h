#pragma once

#include <cstdint>
#include <vector>

#include <QString>

namespace lumbra {

/// A colour coordinate in the CIE 1931 xy chromaticity diagram.
struct Chromaticity {
    double x = 0;
    double y = 0;
    friend bool operator==(const Chromaticity&, const Chromaticity&) = default;
};

/// Everything a virtual display reports about itself, fixed when it is created.
struct DisplayDescriptor {
    QString name;
    std::uint32_t maxPixelsWide = 0;
    std::uint32_t maxPixelsHigh = 0;
    double widthMM = 0;
    double heightMM = 0;
    std::uint32_t vendorID = 0;
    std::uint32_t productID = 0;
    std::uint32_t serialNum = 0;
    Chromaticity whitePoint;
    Chromaticity redPrimary;
    Chromaticity greenPrimary;
    Chromaticity bluePrimary;
    friend bool operator==(const DisplayDescriptor&, const DisplayDescriptor&) = default;
};

/// One mode a virtual display offers.
struct DisplayMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double refreshRate = 0;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

/// The modes applied to a live virtual display.
struct DisplaySettings {
    std::uint32_t hiDPI = 0; ///< 0: no high-density (2x) modes
    std::vector<DisplayMode> modes;
    friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

} // namespace lumbra
