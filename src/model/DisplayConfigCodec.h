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

    /// One element of a saved list as it stands, whether or not it reads as a record.
    struct Element {
        /// The element as compact JSON, with every key it has, known or not.
        QByteArray text;
        /// Its id, when it is an object with a readable one.
        std::optional<QUuid> id;
        /// The record, when the whole element reads as one.
        std::optional<DisplayConfig> config;
    };

    /// The compact UTF-8 JSON array of \a configs; nothing when a value cannot be written as it is
    /// (a refresh rate or size that is not finite, a name that is not valid Unicode).
    static std::optional<QByteArray> encodeList(const std::vector<DisplayConfig>& configs);
    /// The compact JSON object of \a config, as one element of encodeList(); nothing as there.
    static std::optional<QByteArray> encodeRecord(const DisplayConfig& config);
    /// The JSON array of \a elements' texts, in order.
    static QByteArray joinElements(const std::vector<QByteArray>& texts);

    /// The records of a JSON array; nothing when the document or any element is unreadable.
    static std::optional<std::vector<DisplayConfig>> decodeList(const QByteArray& document);

    /// Each element of a JSON array on its own, in order; nothing when the document is not an array.
    /// A record whose name is not valid Unicode is unreadable, never read as another name.
    static std::optional<Records> decodeRecords(const QByteArray& document);
    /// Every element of a JSON array, readable or not, in order; nothing when the document is not
    /// an array.
    static std::optional<std::vector<Element>> decodeElements(const QByteArray& document);

    /// A UUID in its 36-character hyphenated form, hexadecimal digits in either case.
    static std::optional<QUuid> parseUuid(const QString& text);
};

} // namespace lumbra
