#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QUuid>

namespace lumbra {

/// The saved description of one virtual display: everything needed to create it again.
/// A plain value; an edit builds a new record with the same id.
struct DisplayConfig {
    QUuid id;
    QString name;
    std::int64_t width = 0;
    std::int64_t height = 0;
    double refreshRate = 0;
    std::uint32_t serial = 0;
    std::optional<std::uint32_t> vendorID;
    std::optional<std::uint32_t> productID;
    std::optional<double> widthMM;
    std::optional<double> heightMM;

    /// All ten fields equal; names compare as canonically equivalent Unicode, doubles by ==.
    friend bool operator==(const DisplayConfig& a, const DisplayConfig& b);

    /// The id as 36 upper-case hexadecimal characters with hyphens (8-4-4-4-12).
    QString idText() const;
};

} // namespace lumbra
