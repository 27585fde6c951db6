#include "platform/Edid.h"

#include "platform/CvtTimings.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QList>

namespace lumbra {

namespace {

constexpr std::array<std::uint8_t, 8> header = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr int descriptorOffset = 54;
constexpr int descriptorSize = 18;
constexpr int descriptorCount = 4;
constexpr std::uint8_t tagSerialText = 0xFF;
constexpr std::uint8_t tagMonitorName = 0xFC;
constexpr std::uint8_t tagDummy = 0x10;

// The first year this program wrote EDIDs; the block needs some year of manufacture.
constexpr int manufactureYear = 2024;

// A mode without a rate is timed as the usual 60 Hz, as the X11 backend times it.
constexpr double defaultRefreshRate = 60;

constexpr std::uint32_t max12Bit = 0xFFF;
constexpr std::uint32_t max16Bit = 0xFFFF;
constexpr std::uint32_t maxDisplayIdClock10kHz = 0xFFFFFF;

// The byte of the block's feature support and its flags.
constexpr int featureByte = 24;
constexpr std::uint8_t featureSrgb = 0x04;
constexpr std::uint8_t featureNativeTiming = 0x02;

// An extension block holding one DisplayID 1.3 section with one Type I detailed timing.
constexpr std::uint8_t tagDisplayId = 0x70;
constexpr std::uint8_t displayIdVersion = 0x13;
constexpr std::uint8_t displayIdStandaloneDisplay = 0x03;
constexpr std::uint8_t displayIdProductId = 0x00;
constexpr int displayIdProductIdSize = 12;
constexpr std::uint8_t displayIdTypeOneTiming = 0x03;
// A display's section must also describe the display and its interface.
constexpr std::uint8_t displayIdDisplayParameters = 0x01;
constexpr int displayIdDisplayParametersSize = 12;
constexpr std::uint8_t displayIdDisplayInterface = 0x0F;
constexpr int displayIdDisplayInterfaceSize = 10;
constexpr int displayIdTimingSize = 20;
constexpr std::uint8_t displayIdPreferred = 0x80;

// sRGB's primaries and D65 white, as the block's ten bits keep them.
constexpr std::array<double, 8> srgbChromaticity = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};

// A mode's timings as an EDID counts them: blanks, porches and sync widths after the active
// pixels, the clock in 10 kHz steps.
class Timing final {
public:
    explicit Timing(const ModeTimings& mode) : m(mode) {}

    std::uint32_t pixelClock10kHz() const { return m.dotClock / 10'000; }
    std::uint32_t hActive() const { return m.width; }
    std::uint32_t hBlank() const { return m.htotal - m.width; }
    std::uint32_t hFrontPorch() const { return m.hsyncStart - m.width; }
    std::uint32_t hSyncWidth() const { return m.hsyncEnd - m.hsyncStart; }
    std::uint32_t vActive() const { return m.height; }
    std::uint32_t vBlank() const { return m.vtotal - m.height; }
    std::uint32_t vFrontPorch() const { return m.vsyncStart - m.height; }
    std::uint32_t vSyncWidth() const { return m.vsyncEnd - m.vsyncStart; }

    /// The base block's detailed timing holds it; otherwise only a DisplayID timing can.
    bool fitsBaseBlock() const
    {
        return hActive() <= max12Bit && vActive() <= max12Bit && hBlank() <= max12Bit &&
               vBlank() <= max12Bit && pixelClock10kHz() <= max16Bit;
    }

private:
    ModeTimings m;
};

// The very timings the X server is given for the mode, so the EDID describes the mode that runs.
std::optional<Timing> timingFor(const DisplayMode& mode)
{
    if (!std::isfinite(mode.refreshRate) || mode.refreshRate < 0)
        return std::nullopt;
    const double rate = mode.refreshRate > 0 ? mode.refreshRate : defaultRefreshRate;
    const std::optional<ModeTimings> m = CvtTimings::reducedBlanking(mode.width, mode.height, rate);
    // Whole 10 kHz steps (the formula's are 0.25 MHz), and a clock a DisplayID timing can hold.
    if (!m || m->dotClock % 10'000 != 0 || m->dotClock / 10'000 > maxDisplayIdClock10kHz)
        return std::nullopt;
    return Timing(*m);
}

// The Type I timing's aspect code: the exact ratios it names, else "undefined".
std::uint8_t displayIdAspect(std::uint32_t w, std::uint32_t h)
{
    constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 8> ratios = {
        {{1, 1}, {5, 4}, {4, 3}, {15, 9}, {16, 9}, {16, 10}, {64, 27}, {256, 135}}};
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        if (std::uint64_t(w) * ratios[i].second == std::uint64_t(h) * ratios[i].first)
            return static_cast<std::uint8_t>(i);
    }
    return 8;
}

// The base block must begin with a detailed timing; for a mode it cannot hold, the mode at half
// the size (again, until it fits), which keeps the aspect and leaves the native one to DisplayID.
std::optional<Timing> baseFallbackFor(const DisplayMode& mode)
{
    DisplayMode smaller = mode;
    while (smaller.width > 1 && smaller.height > 1) {
        smaller.width /= 2;
        smaller.height /= 2;
        const std::optional<Timing> t = timingFor(smaller);
        if (!t)
            return std::nullopt;
        if (t->fitsBaseBlock())
            return t;
    }
    return std::nullopt;
}

std::uint32_t roundedMM(double mm, std::uint32_t max)
{
    if (!std::isfinite(mm) || mm <= 0)
        return 0;
    return static_cast<std::uint32_t>(std::clamp<double>(std::round(mm), 0, max));
}

std::uint32_t roundedCM(double mm)
{
    if (!std::isfinite(mm) || mm <= 0)
        return 0;
    // A real size never reads as "unknown" (0) because it rounds down.
    return static_cast<std::uint32_t>(std::clamp<double>(std::round(mm / 10), 1, 255));
}

std::uint32_t chromaticityBits(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::uint32_t>(std::clamp<double>(std::round(value * 1024), 0, 1023));
}

class BlockWriter final {
public:
    BlockWriter() : m_bytes(Edid::blockSize, '\0') {}

    void set(int offset, std::uint32_t value) { m_bytes[offset] = static_cast<char>(value & 0xFF); }

    char at(int offset) const { return m_bytes[offset]; }

    void setLittle16(int offset, std::uint32_t value)
    {
        set(offset, value);
        set(offset + 1, value >> 8);
    }

    QByteArray finish()
    {
        int sum = 0;
        for (int i = 0; i < Edid::blockSize - 1; ++i)
            sum += static_cast<std::uint8_t>(m_bytes[i]);
        set(Edid::blockSize - 1, (256 - sum % 256) % 256);
        return m_bytes;
    }

private:
    QByteArray m_bytes;
};

void writeTiming(BlockWriter& w, int at, const Timing& t, std::uint32_t widthMM, std::uint32_t heightMM)
{
    w.setLittle16(at, t.pixelClock10kHz());
    w.set(at + 2, t.hActive());
    w.set(at + 3, t.hBlank());
    w.set(at + 4, ((t.hActive() >> 8) << 4) | (t.hBlank() >> 8));
    w.set(at + 5, t.vActive());
    w.set(at + 6, t.vBlank());
    w.set(at + 7, ((t.vActive() >> 8) << 4) | (t.vBlank() >> 8));
    w.set(at + 8, t.hFrontPorch());
    w.set(at + 9, t.hSyncWidth());
    w.set(at + 10, ((t.vFrontPorch() & 0xF) << 4) | (t.vSyncWidth() & 0xF));
    w.set(at + 11, ((t.hFrontPorch() >> 8) << 6) | ((t.hSyncWidth() >> 8) << 4) |
                       ((t.vFrontPorch() >> 4) << 2) | (t.vSyncWidth() >> 4));
    w.set(at + 12, widthMM);
    w.set(at + 13, heightMM);
    w.set(at + 14, ((widthMM >> 8) << 4) | (heightMM >> 8));
    // Digital separate sync, horizontal sync positive and vertical negative, as reduced blanking has it.
    w.set(at + 17, 0x1A);
}

void writeText(BlockWriter& w, int at, std::uint8_t tag, const QString& text)
{
    w.set(at + 3, tag);
    int i = 0;
    for (const uint c : text.toUcs4()) {
        if (i == Edid::nameLength)
            break;
        w.set(at + 5 + i++, c >= 0x20 && c < 0x7F ? c : '?');
    }
    if (i < Edid::nameLength)
        w.set(at + 5 + i++, 0x0A);
    while (i < Edid::nameLength)
        w.set(at + 5 + i++, ' ');
}

void writeDummy(BlockWriter& w, int at)
{
    w.set(at + 3, tagDummy);
}

// A DisplayID section in an extension block: version, payload length, product type 0 (an
// extension of the base block), no further sections, one Type I timing marked preferred.
QByteArray displayIdExtension(const DisplayDescriptor& desc, const Timing& t)
{
    BlockWriter w;
    w.set(0, tagDisplayId);
    w.set(1, displayIdVersion);
    w.set(2, 3 + displayIdProductIdSize + 3 + displayIdDisplayParametersSize + 3 +
                 displayIdDisplayInterfaceSize + 3 + displayIdTimingSize);
    w.set(3, displayIdStandaloneDisplay);
    w.set(4, 0);
    // The first section names the product again: the letters, product code and serial of the base block.
    int at = 5;
    w.set(at, displayIdProductId);
    w.set(at + 1, 0);
    w.set(at + 2, displayIdProductIdSize);
    const QByteArray letters = Edid::manufacturerLetters(desc.vendorID & 0x7FFF).toLatin1();
    for (int i = 0; i < letters.size(); ++i)
        w.set(at + 3 + i, static_cast<std::uint8_t>(letters[i]));
    w.setLittle16(at + 6, desc.productID);
    w.setLittle16(at + 8, desc.serialNum);
    w.setLittle16(at + 10, desc.serialNum >> 16);
    w.set(at + 12, 0); // no week given
    w.set(at + 13, manufactureYear - 2000);
    w.set(at + 14, 0); // the name is in the base block
    at += 3 + displayIdProductIdSize;

    // The display: its image size in tenths of millimetres, its pixels, gamma 2.2, its aspect,
    // 8 bits per colour.
    w.set(at, displayIdDisplayParameters);
    w.set(at + 1, 0);
    w.set(at + 2, displayIdDisplayParametersSize);
    w.setLittle16(at + 3, std::uint32_t(std::clamp(std::lround(desc.widthMM * 10), 0L, 0xFFFFL)));
    w.setLittle16(at + 5, std::uint32_t(std::clamp(std::lround(desc.heightMM * 10), 0L, 0xFFFFL)));
    w.setLittle16(at + 7, t.hActive());
    w.setLittle16(at + 9, t.vActive());
    w.set(at + 11, 0);   // no features claimed
    w.set(at + 12, 120); // gamma 2.20, stored less 1 in hundredths
    w.set(at + 13, std::uint32_t(std::clamp(std::lround(100.0 * t.hActive() / t.vActive()) - 100, 0L, 255L)));
    w.set(at + 14, 0x77); // 8 bits per colour, natively and at most
    at += 3 + displayIdDisplayParametersSize;

    // The interface: one DisplayPort link, version 1.2, nothing else claimed.
    w.set(at, displayIdDisplayInterface);
    w.set(at + 1, 0);
    w.set(at + 2, displayIdDisplayInterfaceSize);
    w.set(at + 3, 0xA1);
    w.set(at + 4, 0x12);
    at += 3 + displayIdDisplayInterfaceSize;

    w.set(at, displayIdTypeOneTiming);
    w.set(at + 1, 0);
    w.set(at + 2, displayIdTimingSize);
    const int d = at + 3;
    // Every count is stored less one.
    const std::uint32_t clock = t.pixelClock10kHz() - 1;
    w.set(d, clock);
    w.set(d + 1, clock >> 8);
    w.set(d + 2, clock >> 16);
    w.set(d + 3, displayIdPreferred | displayIdAspect(t.hActive(), t.vActive()));
    w.setLittle16(d + 4, t.hActive() - 1);
    w.setLittle16(d + 6, t.hBlank() - 1);
    // The top bit of the front porch words is the sync polarity: horizontal positive, vertical negative.
    w.setLittle16(d + 8, (t.hFrontPorch() - 1) | 0x8000);
    w.setLittle16(d + 10, t.hSyncWidth() - 1);
    w.setLittle16(d + 12, t.vActive() - 1);
    w.setLittle16(d + 14, t.vBlank() - 1);
    w.setLittle16(d + 16, t.vFrontPorch() - 1);
    w.setLittle16(d + 18, t.vSyncWidth() - 1);
    const int sectionEnd = d + displayIdTimingSize;
    int sum = 0;
    for (int i = 1; i < sectionEnd; ++i)
        sum += static_cast<std::uint8_t>(w.at(i));
    w.set(sectionEnd, (256 - sum % 256) % 256);
    return w.finish();
}

std::uint32_t byteAt(const QByteArray& bytes, int offset)
{
    return static_cast<std::uint8_t>(bytes[offset]);
}

std::uint32_t little16(const QByteArray& bytes, int offset)
{
    return byteAt(bytes, offset) | (byteAt(bytes, offset + 1) << 8);
}

QString readText(const QByteArray& bytes, int at)
{
    QString text;
    for (int i = 0; i < Edid::nameLength; ++i) {
        const std::uint32_t c = byteAt(bytes, at + 5 + i);
        if (c == 0x0A)
            break;
        text += QChar::fromLatin1(static_cast<char>(c));
    }
    // Names are padded with spaces after their line feed, and some panels pad without one.
    return text.trimmed();
}

double tenBits(std::uint32_t high, std::uint32_t low)
{
    return double((high << 2) | (low & 0x3)) / 1024;
}

// The preferred Type I timing of a DisplayID section in the extension block at \a block.
std::optional<DisplayMode> displayIdPreferredMode(const QByteArray& bytes, int block)
{
    if (byteAt(bytes, block) != tagDisplayId)
        return std::nullopt;
    std::uint32_t sum = 0;
    for (int i = 0; i < Edid::blockSize; ++i)
        sum += byteAt(bytes, block + i);
    if (sum % 256 != 0)
        return std::nullopt;
    // The section and its checksum must end inside the block.
    const int end = block + 5 + int(byteAt(bytes, block + 2));
    if (end >= block + Edid::blockSize - 1)
        return std::nullopt;
    for (int at = block + 5; at + 3 <= end;) {
        const int length = int(byteAt(bytes, at + 2));
        const int dataEnd = std::min(at + 3 + length, end);
        if (byteAt(bytes, at) == displayIdTypeOneTiming) {
            for (int d = at + 3; d + displayIdTimingSize <= dataEnd; d += displayIdTimingSize) {
                if (!(byteAt(bytes, d + 3) & displayIdPreferred))
                    continue;
                const std::uint32_t clock =
                    (byteAt(bytes, d) | (byteAt(bytes, d + 1) << 8) | (byteAt(bytes, d + 2) << 16)) + 1;
                const std::uint32_t hActive = little16(bytes, d + 4) + 1;
                const std::uint32_t hBlanking = little16(bytes, d + 6) + 1;
                const std::uint32_t vActive = little16(bytes, d + 12) + 1;
                const std::uint32_t vBlanking = little16(bytes, d + 14) + 1;
                const double total = double(hActive + hBlanking) * double(vActive + vBlanking);
                return DisplayMode{hActive, vActive, clock * 1e4 / total};
            }
        }
        at += 3 + length;
    }
    return std::nullopt;
}

} // namespace

QByteArray Edid::build(const DisplayDescriptor& d, const DisplayMode* mode)
{
    BlockWriter w;
    for (int i = 0; i < int(header.size()); ++i)
        w.set(i, header[i]);
    // The field's top bit is reserved as 0; the three letters are the other fifteen bits.
    w.set(8, (d.vendorID >> 8) & 0x7F);
    w.set(9, d.vendorID);
    w.setLittle16(10, d.productID);
    w.setLittle16(12, d.serialNum);
    w.setLittle16(14, d.serialNum >> 16);
    w.set(16, 0); // no week given
    w.set(17, manufactureYear - 1990);
    w.set(18, 1);
    w.set(19, 4);
    w.set(20, 0xA5); // digital input, 8 bits per colour, DisplayPort
    w.set(21, roundedCM(d.widthMM));
    w.set(22, roundedCM(d.heightMM));
    w.set(23, 120); // gamma 2.2

    const std::optional<Timing> timing = mode ? timingFor(*mode) : std::nullopt;
    const bool inBase = timing && timing->fitsBaseBlock();
    const std::optional<Timing> baseTiming = inBase ? timing : timing ? baseFallbackFor(*mode) : std::nullopt;

    const std::array<std::uint32_t, 8> c = {
        chromaticityBits(d.redPrimary.x),   chromaticityBits(d.redPrimary.y),
        chromaticityBits(d.greenPrimary.x), chromaticityBits(d.greenPrimary.y),
        chromaticityBits(d.bluePrimary.x),  chromaticityBits(d.bluePrimary.y),
        chromaticityBits(d.whitePoint.x),   chromaticityBits(d.whitePoint.y),
    };
    w.set(25, ((c[0] & 3) << 6) | ((c[1] & 3) << 4) | ((c[2] & 3) << 2) | (c[3] & 3));
    w.set(26, ((c[4] & 3) << 6) | ((c[5] & 3) << 4) | ((c[6] & 3) << 2) | (c[7] & 3));
    for (int i = 0; i < 8; ++i)
        w.set(27 + i, c[i] >> 2);

    bool srgb = true;
    for (int i = 0; i < 8; ++i)
        srgb = srgb && c[i] == chromaticityBits(srgbChromaticity[i]);
    // RGB 4:4:4; a timing in the base block is the preferred one and holds the native format, one
    // too large for it is preferred in the DisplayID extension instead.
    w.set(featureByte, (srgb ? featureSrgb : 0) | (inBase ? featureNativeTiming : 0));

    // No established timings (35-37); every standard timing unused.
    for (int i = 38; i < 54; ++i)
        w.set(i, 0x01);

    int at = descriptorOffset;
    if (baseTiming)
        writeTiming(w, at, *baseTiming, roundedMM(d.widthMM, max12Bit), roundedMM(d.heightMM, max12Bit));
    else
        writeDummy(w, at);
    writeText(w, at += descriptorSize, tagMonitorName, d.name);
    writeText(w, at += descriptorSize, tagSerialText, QString::number(d.serialNum));
    writeDummy(w, at += descriptorSize);

    if (!baseTiming || inBase) {
        w.set(126, 0);
        return w.finish();
    }
    w.set(126, 1);
    return w.finish() + displayIdExtension(d, *timing);
}

std::optional<EdidInfo> Edid::parse(const QByteArray& bytes)
{
    if (bytes.size() < blockSize)
        return std::nullopt;
    for (int i = 0; i < int(header.size()); ++i) {
        if (byteAt(bytes, i) != header[i])
            return std::nullopt;
    }
    std::uint32_t sum = 0;
    for (int i = 0; i < blockSize; ++i)
        sum += byteAt(bytes, i);
    if (sum % 256 != 0)
        return std::nullopt;

    EdidInfo info;
    info.manufacturer = static_cast<std::uint16_t>((byteAt(bytes, 8) << 8) | byteAt(bytes, 9));
    info.productCode = static_cast<std::uint16_t>(little16(bytes, 10));
    info.serialNumber = little16(bytes, 12) | (little16(bytes, 14) << 16);
    info.widthMM = byteAt(bytes, 21) * 10;
    info.heightMM = byteAt(bytes, 22) * 10;

    const std::uint32_t low1 = byteAt(bytes, 25);
    const std::uint32_t low2 = byteAt(bytes, 26);
    info.redPrimary = {tenBits(byteAt(bytes, 27), low1 >> 6), tenBits(byteAt(bytes, 28), low1 >> 4)};
    info.greenPrimary = {tenBits(byteAt(bytes, 29), low1 >> 2), tenBits(byteAt(bytes, 30), low1)};
    info.bluePrimary = {tenBits(byteAt(bytes, 31), low2 >> 6), tenBits(byteAt(bytes, 32), low2 >> 4)};
    info.whitePoint = {tenBits(byteAt(bytes, 33), low2 >> 2), tenBits(byteAt(bytes, 34), low2)};

    for (int slot = 0; slot < descriptorCount; ++slot) {
        const int at = descriptorOffset + slot * descriptorSize;
        const std::uint32_t clock = little16(bytes, at);
        if (clock != 0) {
            // Only the first descriptor can be the preferred timing.
            if (slot != 0)
                continue;
            const std::uint32_t hActive = byteAt(bytes, at + 2) | ((byteAt(bytes, at + 4) >> 4) << 8);
            const std::uint32_t hBlanking = byteAt(bytes, at + 3) | ((byteAt(bytes, at + 4) & 0xF) << 8);
            const std::uint32_t vActive = byteAt(bytes, at + 5) | ((byteAt(bytes, at + 7) >> 4) << 8);
            const std::uint32_t vBlanking = byteAt(bytes, at + 6) | ((byteAt(bytes, at + 7) & 0xF) << 8);
            const double total = double(hActive + hBlanking) * double(vActive + vBlanking);
            if (hActive == 0 || vActive == 0 || total <= 0)
                continue;
            info.preferredMode = DisplayMode{hActive, vActive, clock * 1e4 / total};
            const std::uint32_t widthMM = byteAt(bytes, at + 12) | ((byteAt(bytes, at + 14) >> 4) << 8);
            const std::uint32_t heightMM = byteAt(bytes, at + 13) | ((byteAt(bytes, at + 14) & 0xF) << 8);
            if (widthMM != 0 && heightMM != 0) {
                info.widthMM = widthMM;
                info.heightMM = heightMM;
            }
            continue;
        }
        const std::uint32_t tag = byteAt(bytes, at + 3);
        if (tag == tagMonitorName && !info.monitorName)
            info.monitorName = readText(bytes, at);
        else if (tag == tagSerialText && !info.serialText)
            info.serialText = readText(bytes, at);
    }

    // A base block whose timing is not the native one may have the native one in a DisplayID extension.
    if (!(byteAt(bytes, featureByte) & featureNativeTiming)) {
        const int extensions = int(byteAt(bytes, 126));
        for (int i = 1; i <= extensions && (i + 1) * blockSize <= bytes.size(); ++i) {
            if (const std::optional<DisplayMode> mode = displayIdPreferredMode(bytes, i * blockSize)) {
                info.preferredMode = mode;
                break;
            }
        }
    }
    return info;
}

QString Edid::manufacturerLetters(std::uint16_t manufacturer)
{
    QString letters;
    for (int shift = 10; shift >= 0; shift -= 5) {
        const int code = (manufacturer >> shift) & 0x1F;
        if (code < 1 || code > 26)
            return QString();
        letters += QChar(u'A' + code - 1);
    }
    return letters;
}

} // namespace lumbra
