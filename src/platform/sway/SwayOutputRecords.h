#pragma once

#include "platform/sway/SwayOutputRecord.h"

#include <cstddef>
#include <vector>

#include <QString>

namespace lumbra {

/// The outputs Lumbra's processes made on sway, published in a small file in the user's runtime
/// folder, so that the next start after a crash finds and unplugs what the crashed run left: sway
/// keeps an output it made until it ends. Every change reads the file again under a lock and
/// rewrites it whole, so two processes never lose each other's records. A file that is not a list
/// Lumbra wrote holds no records, and the next change replaces it.
class SwayOutputRecords final {
public:
    /// Most records kept, of every process together; more than a desktop shows.
    static constexpr std::size_t maxRecords = 64;

    /// $XDG_RUNTIME_DIR/lumbra/sway-outputs.json; empty without a runtime folder, and then nothing
    /// is published.
    static QString defaultFilePath();

    /// The records in \a filePath; an empty path keeps none.
    explicit SwayOutputRecords(QString filePath);

    std::vector<SwayOutputRecord> read() const;
    /// Publishes \a record; false when the file cannot be written (then a crash leaves the output).
    bool add(const SwayOutputRecord& record);
    /// Takes back the record of \a output on \a compositor.
    void remove(const QString& output, const ProcessIdentity& compositor);
    /// Takes out and returns the records that \a compositor holds for runs of user \a uid that no
    /// longer run; records of compositors that ended go too, as their outputs went with them.
    std::vector<SwayOutputRecord> takeStale(const ProcessIdentity& compositor, std::uint32_t uid);

    /// The text of \a records.
    static QByteArray encode(const std::vector<SwayOutputRecord>& records);
    /// The whole records in \a json; nothing valid, too long or too many gives none.
    static std::vector<SwayOutputRecord> decode(const QByteArray& json);

private:
    /// Runs \a change over the records read under the file's lock and writes what it leaves.
    template <typename Change> bool update(Change change);
    bool write(const std::vector<SwayOutputRecord>& records) const;

    const QString m_filePath;
};

} // namespace lumbra
