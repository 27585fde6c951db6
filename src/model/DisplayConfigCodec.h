#pragma once

#include "model/DisplayConfig.h"

#include <optional>
#include <vector>

#include <QByteArray>

namespace lumbra {

/// The JSON form of the saved display list, the only on-disk form of a DisplayConfig.
class DisplayConfigCodec final {
public:
    /// The elements of a saved list that read as records, and how many did not.
    struct Records {
        std::vector<DisplayConfig> configs;
        std::size_t unreadableCount = 0;
    };

    /// The compact UTF-8 JSON array of \a configs; nothing when a value cannot be written as it is
    /// (a refresh rate or size that is not finite, a name that is not valid Unicode).
    static std::optional<QByteArray> encodeList(const std::vector<DisplayConfig>& configs);

    /// The records of a JSON array; nothing when the document or any element is unreadable.
    static std::optional<std::vector<DisplayConfig>> decodeList(const QByteArray& document);

    /// Each element of a JSON array on its own, in order; nothing when the document is not an array.
    /// A record whose name is not valid Unicode is unreadable, never read as another name.
    static std::optional<Records> decodeRecords(const QByteArray& document);

    /// A UUID in its 36-character hyphenated form, hexadecimal digits in either case.
    static std::optional<QUuid> parseUuid(const QString& text);
};

} // namespace lumbra
