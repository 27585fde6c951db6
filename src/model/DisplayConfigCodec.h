#pragma once

#include "model/DisplayConfig.h"

#include <optional>
#include <vector>

#include <QByteArray>

namespace lumbra {

/// The JSON form of the saved display list, the only on-disk form of a DisplayConfig.
class DisplayConfigCodec final {
public:
    /// The compact UTF-8 JSON array of \a configs; nothing when a value cannot be written
    /// (a refresh rate or size that is not finite).
    static std::optional<QByteArray> encodeList(const std::vector<DisplayConfig>& configs);

    /// The records of a JSON array; nothing when the document or any element is unreadable.
    static std::optional<std::vector<DisplayConfig>> decodeList(const QByteArray& document);

    /// A UUID in its 36-character hyphenated form, hexadecimal digits in either case.
    static std::optional<QUuid> parseUuid(const QString& text);
};

} // namespace lumbra
