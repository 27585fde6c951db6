#pragma once

#include "platform/x11/MonitorRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace lumbra {

class XcbConnection;

/// The list of Lumbra's monitors, published as a property of the root window so that every
/// Lumbra process (and a later run after a crash) can find them. Read and write it under a
/// server grab. Only as much is read as Lumbra can have written (MonitorRecordCodec::maxBytes):
/// a longer or unreadable value holds no records of ours, and the next write replaces it.
class MonitorRegistry final {
public:
    /// The root-window property: JSON text (see MonitorRecordCodec), type UTF8_STRING.
    static constexpr const char* propertyName = "_LUMBRA_MONITORS";

    /// Nothing when the atoms cannot be had from the server.
    static std::unique_ptr<MonitorRegistry> attach(const XcbConnection& connection);

    MonitorRegistry(const MonitorRegistry&) = delete;
    MonitorRegistry& operator=(const MonitorRegistry&) = delete;

    /// The records; none, with one warning per such value, when the property is not a list
    /// Lumbra wrote.
    std::vector<MonitorRecord> read() const;

    /// Replaces the list; an empty list removes the property. Refused for more than
    /// MonitorRecordCodec::maxRecords records or a text beyond its bound.
    bool write(const std::vector<MonitorRecord>& records) const;

private:
    MonitorRegistry(const XcbConnection& connection, std::uint32_t property, std::uint32_t type);

    const XcbConnection& m_connection;
    std::uint32_t m_property;
    std::uint32_t m_type;
    /// The size of the foreign value last warned about: it is read again and again until replaced.
    mutable std::optional<std::uint64_t> m_refusedSize;
};

} // namespace lumbra
