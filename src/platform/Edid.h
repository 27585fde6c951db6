#pragma once

#include "platform/DisplayDescriptor.h"

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace lumbra {

/// The values of an EDID base block that identify a display.
struct EdidInfo {
    std::uint16_t manufacturer = 0; ///< bytes 8-9 as stored (big-endian), not decoded into letters
    std::uint16_t productCode = 0;
    std::uint32_t serialNumber = 0;
    /// From the preferred detailed timing when there is one, else the centimetre fields times ten.
    std::uint32_t widthMM = 0;
    std::uint32_t heightMM = 0;
    Chromaticity whitePoint;
    Chromaticity redPrimary;
    Chromaticity greenPrimary;
    Chromaticity bluePrimary;
    std::optional<DisplayMode> preferredMode;
    std::optional<QString> monitorName;
    std::optional<QString> serialText;
    friend bool operator==(const EdidInfo&, const EdidInfo&) = default;
};

/// Builds and reads the 128-byte EDID 1.4 base block that carries a virtual display's identity.
class Edid final {
public:
    static constexpr int blockSize = 128;
    static constexpr int nameLength = 13;

    /// The base block for \a descriptor; with \a mode (may be null) its first descriptor is a
    /// detailed timing for that mode, when the mode fits the timing's fields.
    static QByteArray build(const DisplayDescriptor& descriptor, const DisplayMode* mode);

    /// The values of the base block at the start of \a bytes, or nothing when it is shorter than
    /// a block, has no EDID header or a wrong checksum. Extension blocks are ignored.
    static std::optional<EdidInfo> parse(const QByteArray& bytes);

    /// The three letters of a manufacturer field as stored ("DEL" for 0x10AC); empty when a
    /// letter is out of range.
    static QString manufacturerLetters(std::uint16_t manufacturer);
};

} // namespace lumbra
