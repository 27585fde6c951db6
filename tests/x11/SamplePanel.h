/*
 * Supplies one fixed panel description, with its names, sizes, numbers and colour points, for
 * tests to share; each call builds a new value, so changing one leaves others alone.
 */
#pragma once

#include "platform/DisplayDescriptor.h"

namespace lumbra::test {

// A 27-inch panel as it describes itself.
inline DisplayDescriptor panel()
{
    DisplayDescriptor d;
    d.name = QStringLiteral("DELL U2720Q");
    d.maxPixelsWide = 2560;
    d.maxPixelsHigh = 1440;
    d.widthMM = 600;
    d.heightMM = 340;
    d.vendorID = 0x10AC;
    d.productID = 0x40F4;
    d.serialNum = 0x4C4B5A31;
    d.whitePoint = {0.3125, 0.3291};
    d.redPrimary = {0.6796, 0.3095};
    d.greenPrimary = {0.2451, 0.6767};
    d.bluePrimary = {0.1503, 0.0527};
    return d;
}

} // namespace lumbra::test
