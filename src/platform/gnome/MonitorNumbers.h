#pragma once

#include "platform/gnome/MutterDisplayState.h"

#include <cstdint>

#include <QString>

namespace lumbra {

/// The numbers the display interfaces know a compositor monitor by, read from its names.
class MonitorNumbers final {
public:
    /// Lumbra's own displays are numbered from 1 up to this; every other monitor above it.
    static constexpr std::uint32_t lastOwnNumber = 0x7fffffff;

    /// A three-letter manufacturer code packed as EDID stores it ("DEL" is 0x10AC); 0 for a
    /// vendor name that is not one.
    static std::uint32_t vendorNumber(const QString& vendor);
    /// A product code or serial that the compositor prints as a decimal or 0x-prefixed
    /// hexadecimal number; 0 for anything else.
    static std::uint32_t parsedNumber(const QString& text);
    /// The number of a monitor that is not Lumbra's: a hash of all four names, above
    /// lastOwnNumber. It stays as long as the same monitor is on the same connector, across
    /// re-arrangements and in every process that asks.
    static std::uint32_t foreignNumber(const MutterMonitorKey& key);
};

} // namespace lumbra
