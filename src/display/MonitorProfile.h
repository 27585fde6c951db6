#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <QHashFunctions>
#include <QString>

namespace lumbra {

/// The identity, native mode and physical size of a connected monitor: what a copy of it takes.
struct MonitorProfile {
    std::uint32_t id = 0; ///< the monitor's display number; its identity in lists
    QString name;
    std::uint32_t vendorID = 0;
    std::uint32_t productID = 0;
    std::int64_t width = 0; ///< native mode, pixels
    std::int64_t height = 0;
    double refreshRate = 60; ///< never 0
    double widthMM = 0;      ///< 0 when the monitor reports no size
    double heightMM = 0;
    friend bool operator==(const MonitorProfile&, const MonitorProfile&) = default;
};

/// Agrees with ==: all nine fields, with 0 and -0 alike.
std::size_t qHash(const MonitorProfile& profile, std::size_t seed = 0) noexcept;

} // namespace lumbra

template <> struct std::hash<lumbra::MonitorProfile> {
    std::size_t operator()(const lumbra::MonitorProfile& profile) const noexcept
    {
        return lumbra::qHash(profile);
    }
};
