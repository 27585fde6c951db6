#pragma once

#include "display/MonitorProfile.h"
#include "model/DisplayConfig.h"

#include <cstdint>

#include <QString>

namespace lumbra {

/// The rules for the values a user types for a display: the name trimmed, with a default from
/// the serial, and the size held within what the program makes.
class NewDisplayValues final {
public:
    static constexpr std::int64_t minimumWidth = 320;
    static constexpr std::int64_t maximumWidth = 8192;
    static constexpr std::int64_t minimumHeight = 240;
    static constexpr std::int64_t maximumHeight = 8192;

    /// "Virtual_LCD_(<serial>)".
    static QString defaultName(std::uint32_t serial);
    /// \a name without leading and trailing space separators and tabs; line breaks stay.
    static QString trimmedName(const QString& name);
    static std::int64_t clampedWidth(std::int64_t width);
    static std::int64_t clampedHeight(std::int64_t height);

    /// A new record, with a new id, from what the user typed; an empty name gives the default.
    static DisplayConfig typed(const QString& name, std::int64_t width, std::int64_t height,
                               double refreshRate, std::uint32_t serial);
    /// A new record, with a new id, with the identity, native mode and physical size of \a profile.
    static DisplayConfig copied(const MonitorProfile& profile, std::uint32_t serial);
    /// \a current with what the user typed; an empty name keeps the old one.
    static DisplayConfig edited(const DisplayConfig& current, const QString& name, std::int64_t width,
                                std::int64_t height, double refreshRate);
};

} // namespace lumbra
