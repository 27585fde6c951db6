/*
 * Turns a mode's timings into a line for test output, and decodes an EDID's bytes back into such
 * timings. The decoder reads the base block's first detailed descriptor when the feature byte
 * marks it as native. Otherwise it walks the sections of the extension block, and both paths fill
 * the same absolute sync and total positions.
 */
#include "EdidTiming.h"

#include "platform/Edid.h"

namespace lumbra {

void PrintTo(const ModeTimings& t, std::ostream* out)
{
    *out << t.width << "x" << t.height << " " << t.dotClock << " Hz, totals " << t.htotal << "x" << t.vtotal
         << ", syncs " << t.hsyncStart << "-" << t.hsyncEnd << " " << t.vsyncStart << "-" << t.vsyncEnd
         << (t.positiveHSync ? " +h" : " -h") << (t.positiveVSync ? " +v" : " -v");
}

} // namespace lumbra

namespace lumbra::test {

ModeTimings describedMode(const QByteArray& edid)
{
    const auto at = [&](int i) { return std::uint32_t(static_cast<std::uint8_t>(edid[i])); };
    const auto le16 = [&](int i) { return at(i) | (at(i + 1) << 8); };
    ModeTimings t;
    if (at(24) & 0x02) {
        const int d = 54;
        // Low byte plus four high bits: 0x18 with a low nibble of 1 gives 0x118, or 280 pixels.
        const std::uint32_t hBlank = at(d + 3) | ((at(d + 4) & 0xF) << 8);
        const std::uint32_t vBlank = at(d + 6) | ((at(d + 7) & 0xF) << 8);
        // Stored in 10 kHz units, so 14850 becomes 148,500,000 Hz.
        t.dotClock = le16(d) * 10'000;
        t.width = at(d + 2) | ((at(d + 4) >> 4) << 8);
        t.height = at(d + 5) | ((at(d + 7) >> 4) << 8);
        t.hsyncStart = t.width + (at(d + 8) | ((at(d + 11) >> 6) << 8));
        t.hsyncEnd = t.hsyncStart + (at(d + 9) | (((at(d + 11) >> 4) & 3) << 8));
        t.htotal = t.width + hBlank;
        // Vertical sync values have six bits: four from byte 64, the top two from byte 65.
        t.vsyncStart = t.height + ((at(d + 10) >> 4) | (((at(d + 11) >> 2) & 3) << 4));
        t.vsyncEnd = t.vsyncStart + ((at(d + 10) & 0xF) | ((at(d + 11) & 3) << 4));
        t.vtotal = t.height + vBlank;
        t.positiveHSync = at(d + 17) & 0x02;
        t.positiveVSync = at(d + 17) & 0x04;
        return t;
    }
    // The extension's sections: product, display parameters, interface, then the timing.
    int s = Edid::blockSize + 5;
    // The bound covers a section's three header bytes and the 20 payload bytes read below.
    while (s + 3 + 20 <= edid.size() && at(s) != 0x03)
        s += 3 + int(at(s + 2));
    if (s + 3 + 20 > edid.size())
        return ModeTimings();
    const int d = s + 3;
    // Fields here hold the value minus one: 14849 also means 148.5 MHz.
    t.dotClock = ((at(d) | (at(d + 1) << 8) | (at(d + 2) << 16)) + 1) * 10'000;
    t.width = le16(d + 4) + 1;
    t.htotal = t.width + le16(d + 6) + 1;
    // Bit 15 is the sync polarity, so it is masked off the offset.
    t.hsyncStart = t.width + (le16(d + 8) & 0x7FFF) + 1;
    t.hsyncEnd = t.hsyncStart + le16(d + 10) + 1;
    t.height = le16(d + 12) + 1;
    t.vtotal = t.height + le16(d + 14) + 1;
    t.vsyncStart = t.height + (le16(d + 16) & 0x7FFF) + 1;
    t.vsyncEnd = t.vsyncStart + le16(d + 18) + 1;
    t.positiveHSync = le16(d + 8) & 0x8000;
    t.positiveVSync = le16(d + 16) & 0x8000;
    return t;
}

} // namespace lumbra::test
