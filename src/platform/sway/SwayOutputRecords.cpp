/*
 * Keeps the list of outputs as compact JSON in one file that several processes share. add(),
 * remove() and takeStale() each pass a change to update(), which locks, reads, applies the change
 * and writes the whole list back. read() takes no lock and relies on write() replacing the file in
 * one step. Decoding bounds the file's size, the number of entries and each field, because the
 * content may come from anything that wrote to that path.
 */
#include "platform/sway/SwayOutputRecords.h"

#include "model/FileLock.h"
#include "model/LogCategories.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace lumbra {

namespace {

// A file of maxRecords records is a few KB; anything much larger is not ours.
constexpr qint64 maxBytes = 64 * 1024;
// Bounds output names and host names alike when a file is decoded.
constexpr int maxNameLength = 64;
constexpr std::chrono::milliseconds lockWait{2000};

// A JSON number that is a whole number from \a lowest to \a highest; a fraction is no pid nor uid.
bool isWholeNumber(const QJsonValue& value, double lowest, double highest)
{
    const double d = value.toDouble();
    return value.isDouble() && d >= lowest && d <= highest && d == std::trunc(d);
}

// The start time is written as a string because a JSON number is read back as a double, which is
// exact only up to 2^53; a rounded value would no longer equal the process's own.
QJsonObject processObject(const ProcessIdentity& process)
{
    return QJsonObject{{QStringLiteral("pid"), static_cast<qint64>(process.pid)},
                       {QStringLiteral("startTime"), QString::number(process.startTime)},
                       {QStringLiteral("host"), process.host}};
}

std::optional<ProcessIdentity> processFrom(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue pid = object.value(QStringLiteral("pid"));
    bool ok = false;
    // A start time stored as a JSON number gives an empty string here, so ok stays false and the
    // process is refused.
    const std::uint64_t startTime = object.value(QStringLiteral("startTime")).toString().toULongLong(&ok);
    const QString host = object.value(QStringLiteral("host")).toString();
    if (!isWholeNumber(pid, 1, 1 << 30) || !ok || host.size() > maxNameLength)
        return std::nullopt;
    return ProcessIdentity{static_cast<std::int64_t>(pid.toDouble()), startTime, host};
}

} // namespace

QString SwayOutputRecords::defaultFilePath()
{
    // An empty path makes read() return nothing and update() return false.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/lumbra/sway-outputs.json");
}

SwayOutputRecords::SwayOutputRecords(QString filePath) : m_filePath(std::move(filePath)) {}

QByteArray SwayOutputRecords::encode(const std::vector<SwayOutputRecord>& records)
{
    QJsonArray list;
    for (const SwayOutputRecord& record : records)
        list.append(QJsonObject{{QStringLiteral("output"), record.output},
                                {QStringLiteral("compositor"), processObject(record.compositor)},
                                {QStringLiteral("creator"), processObject(record.creator)},
                                {QStringLiteral("uid"), static_cast<qint64>(record.uid)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("swayOutputs"), list}}).toJson(QJsonDocument::Compact);
}

std::vector<SwayOutputRecord> SwayOutputRecords::decode(const QByteArray& json)
{
    if (json.size() > maxBytes)
        return {};
    // Text that does not parse, or has another shape, falls through these conversions to an empty
    // list, so it needs no error path of its own.
    const QJsonArray list =
        QJsonDocument::fromJson(json).object().value(QStringLiteral("swayOutputs")).toArray();
    if (list.size() > qsizetype(maxRecords))
        return {};
    std::vector<SwayOutputRecord> records;
    for (const QJsonValue& entry : list) {
        const QJsonObject object = entry.toObject();
        const QString output = object.value(QStringLiteral("output")).toString();
        const std::optional<ProcessIdentity> compositor =
            processFrom(object.value(QStringLiteral("compositor")));
        const std::optional<ProcessIdentity> creator = processFrom(object.value(QStringLiteral("creator")));
        const QJsonValue uid = object.value(QStringLiteral("uid"));
        // A bad entry is dropped alone and the others stay; the next change then writes the file
        // without it.
        if (output.isEmpty() || output.size() > maxNameLength || !compositor || !creator ||
            !isWholeNumber(uid, 0, 0xffffffffu))
            continue;
        records.push_back({output, *compositor, *creator, static_cast<std::uint32_t>(uid.toDouble())});
    }
    return records;
}

std::vector<SwayOutputRecord> SwayOutputRecords::read() const
{
    if (m_filePath.isEmpty())
        return {};
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One byte over the limit is enough for decode() to see that the file is too long, without
    // loading the rest of it.
    return decode(file.read(maxBytes + 1));
}

bool SwayOutputRecords::write(const std::vector<SwayOutputRecord>& records) const
{
    // An empty list is stored as no file at all. Removing fails when there was none, which counts
    // as success too.
    if (records.empty())
        return QFile::remove(m_filePath) || !QFileInfo::exists(m_filePath);
    // QSaveFile writes to a temporary file and renames it over the old one in commit(), so a
    // reader without the lock sees the old list or the new one, never half of either.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(encode(records)) < 0 || !file.commit()) {
        // Both values go into one arg() call, so a "%2" inside the path is not taken for a
        // placeholder.
        qCWarning(lcSway).noquote() << QStringLiteral(
                                           "The record of Lumbra's sway outputs cannot be written to %1: %2")
                                           .arg(m_filePath, file.errorString());
        return false;
    }
    return true;
}

// Returns false if the path is empty, the folder or lock cannot be had, the list grows too long or
// the write fails. In the cases before the lock is held, the change does not run at all.
template <typename Change> bool SwayOutputRecords::update(Change change)
{
    if (m_filePath.isEmpty())
        return false;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // The runtime folder is the user's own; this one stays so too.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The lock is a file of its own because each write replaces the data file, and a lock on that
    // would stay with the replaced one. It is held until return, so that no other update comes
    // between the read and the write.
    const std::unique_ptr<FileLock> lock = FileLock::acquire(m_filePath + QStringLiteral(".lock"), lockWait);
    if (!lock) {
        qCWarning(lcSway).noquote() << "The record of Lumbra's sway outputs is locked by another process:"
                                    << m_filePath;
        return false;
    }
    std::vector<SwayOutputRecord> records = read();
    change(records);
    // decode() refuses a longer list entirely, so writing 65 records would lose the 64 already
    // there; the file is left as it was.
    if (records.size() > maxRecords)
        return false;
    return write(records);
}

bool SwayOutputRecords::add(const SwayOutputRecord& record)
{
    // A record of the same output on the same compositor is replaced, which keeps the pair unique
    // whoever its creator was.
    return update([&](std::vector<SwayOutputRecord>& records) {
        std::erase_if(records, [&](const SwayOutputRecord& r) {
            return r.output == record.output && r.compositor == record.compositor;
        });
        records.push_back(record);
    });
}

void SwayOutputRecords::remove(const QString& output, const ProcessIdentity& compositor)
{
    update([&](std::vector<SwayOutputRecord>& records) {
        std::erase_if(records, [&](const SwayOutputRecord& r) {
            return r.output == output && r.compositor == compositor;
        });
    });
}

std::vector<SwayOutputRecord> SwayOutputRecords::takeStale(const ProcessIdentity& compositor,
                                                           std::uint32_t uid)
{
    // Stays empty when the lock cannot be had, since the change that fills it does not run then.
    std::vector<SwayOutputRecord> stale;
    // Most starts find nothing to take, which needs no lock to see.
    const auto isStale = [&](const SwayOutputRecord& r) {
        return r.compositor == compositor && r.uid == uid && !r.creator.isRunning();
    };
    // Such a record is dropped for whichever user it belongs to and is not returned: there is no
    // compositor left to unplug the output from.
    const auto isGone = [](const SwayOutputRecord& r) { return !r.compositor.isRunning(); };
    const std::vector<SwayOutputRecord> seen = read();
    if (std::none_of(seen.begin(), seen.end(), [&](const auto& r) { return isStale(r) || isGone(r); }))
        return {};
    // The file may have changed since the look without the lock, so the records are judged again
    // here. Of two runs starting together, the second to get the lock no longer finds what the
    // first one took out.
    update([&](std::vector<SwayOutputRecord>& records) {
        // Copied out first, because the erase below discards them.
        for (const SwayOutputRecord& r : records) {
            if (isStale(r))
                stale.push_back(r);
        }
        std::erase_if(records, [&](const SwayOutputRecord& r) { return isStale(r) || isGone(r); });
    });
    return stale;
}

} // namespace lumbra
