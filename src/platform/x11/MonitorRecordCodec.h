#pragma once

#include "platform/x11/MonitorRecord.h"

#include <cstddef>
#include <optional>
#include <vector>

#include <QByteArray>

namespace lumbra {

/// The JSON text of the published monitor list. Its length is bounded, so that every process
/// can read the whole list in one short request: a list cannot grow beyond maxRecords, and each
/// record's texts are limited.
class MonitorRecordCodec final {
public:
    /// Most records in a list, of every Lumbra process together: more than a desktop shows.
    static constexpr std::size_t maxRecords = 32;
    /// Longest display name kept, in UTF-16 units; longer ones are cut.
    static constexpr int maxDisplayNameLength = 128;
    /// Longest host name, in UTF-16 units: Linux allows 64 bytes.
    static constexpr int maxHostLength = 64;
    /// Longest EDID: a base block and one extension.
    static constexpr int maxEdidBytes = 256;
    /// Longest text of a list: any maxRecords records within the limits above encode to less (a
    /// few KB each at worst), and it fits one request even without BIG-REQUESTS.
    static constexpr qsizetype maxBytes = 128 * 1024;

    /// The text of \a records, their display names cut to maxDisplayNameLength.
    static QByteArray encode(const std::vector<MonitorRecord>& records);

    /// The records in \a json. Entries that are not whole records within the limits are left
    /// out. Nothing when the text is not such a list, is longer than maxBytes or holds more than
    /// maxRecords records: then it is none that Lumbra wrote.
    static std::optional<std::vector<MonitorRecord>> decode(const QByteArray& json);
};

} // namespace lumbra
