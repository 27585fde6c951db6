#pragma once

#include "platform/x11/MonitorRecord.h"

#include <vector>

#include <QByteArray>

namespace lumbra {

/// The JSON text of the published monitor list.
class MonitorRecordCodec final {
public:
    static QByteArray encode(const std::vector<MonitorRecord>& records);

    /// The records in \a json. Entries that are not whole records are left out, and text that is
    /// not such a list gives none.
    static std::vector<MonitorRecord> decode(const QByteArray& json);
};

} // namespace lumbra
