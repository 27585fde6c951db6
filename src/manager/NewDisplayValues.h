#pragma once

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
};

} // namespace lumbra
