/*
 * Keeps display places in a map in memory and mirrors them to a JSON file of names with x and y
 * offsets. The file is read once at construction. After a change, the file is read again under a
 * lock, the one changed display is merged in, and the result replaces both the map and the file.
 * Entries that do not read as whole numbers within range are skipped, so a damaged file costs
 * places but not the start.
 */
#include "platform/MonitorPlaces.h"

#include "model/FileLock.h"
#include "model/FileReplacement.h"
#include "model/LogCategories.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumbra {

namespace {

// A place farther than this from the primary monitor is no layout a person made.
constexpr int farthest = 1 << 20;
constexpr std::chrono::milliseconds lockWait{2000};

// Accepts whole numbers from -1048576 to 1048576: 1920 passes, while 1920.5, 1048577 and the
// string "1920" give nothing.
std::optional<int> coordinate(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The range is tested in this negated form so that a NaN fails too, and it comes before the
    // cast, which is undefined for values an int cannot hold.
    if (!(d >= -farthest && d <= farthest) || d != std::trunc(d))
        return std::nullopt;
    return static_cast<int>(d);
}

// The places in the file at \a path; none when it is missing or holds none that read.
std::map<QString, QPoint> readPlaces(const QString& path)
{
    std::map<QString, QPoint> offsets;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return offsets;
    // Text that is not valid JSON gives an empty object here, so the loop has nothing to visit.
    const QJsonObject places = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = places.begin(); it != places.end(); ++it) {
        const QJsonObject place = it.value().toObject();
        const std::optional<int> x = coordinate(place.value(QStringLiteral("x")));
        const std::optional<int> y = coordinate(place.value(QStringLiteral("y")));
        // A place needs both coordinates; half of one is dropped rather than completed with zero.
        if (x && y)
            offsets[it.key()] = QPoint(*x, *y);
    }
    return offsets;
}

} // namespace

QString MonitorPlaces::stateFilePath(const QString& fileName)
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Lumbra/") + fileName;
}

// The map is filled from m_filePath, so that member must stay declared before m_offsets.
MonitorPlaces::MonitorPlaces(QString filePath)
    : m_filePath(std::move(filePath)), m_offsets(readPlaces(m_filePath))
{}

std::optional<QPoint> MonitorPlaces::offsetOf(const QString& display) const
{
    const auto it = m_offsets.find(display);
    return it == m_offsets.end() ? std::nullopt : std::optional<QPoint>(it->second);
}

void MonitorPlaces::remember(const QString& display, QPoint offset)
{
    // The same limit as in coordinate(): a place beyond it would be written now but rejected at
    // the next read.
    if (std::abs(offset.x()) > farthest || std::abs(offset.y()) > farthest)
        return;
    // One lookup both finds and inserts. A new display is always written, a known one only when
    // its offset differs.
    const auto [it, added] = m_offsets.try_emplace(display, offset);
    if (!added && it->second == offset)
        return;
    it->second = offset;
    write(display);
}

void MonitorPlaces::forget(const QString& display)
{
    if (m_offsets.erase(display) > 0)
        write(display);
}

void MonitorPlaces::write(const QString& display)
{
    if (m_filePath.isEmpty())
        return;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    const auto fail =
        [&](const QString& why) {
            qCWarning(lcDisplays).noquote()
                << QStringLiteral("The displays' places cannot be saved in %1: %2").arg(m_filePath, why);
        };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder cannot be made"));
    // Held from the read to the replacement, so that another instance's place saved meanwhile is
    // kept; without it the write still joins what it reads.
    const std::unique_ptr<FileLock> lock = FileLock::acquire(m_filePath + QStringLiteral(".lock"), lockWait);
    // If the file gained B from another instance while this one changed A, the result holds both.
    // Only the named display follows this object's map; for the others the file wins.
    std::map<QString, QPoint> offsets = readPlaces(m_filePath);
    if (const auto ours = m_offsets.find(display); ours != m_offsets.end())
        offsets[display] = ours->second;
    else
        offsets.erase(display);
    // The map takes the merged places before the file is written, so they hold in memory even if
    // the write fails.
    m_offsets = offsets;
    QJsonObject places;
    for (const auto& [name, offset] : offsets)
        places.insert(name,
                      QJsonObject{{QStringLiteral("x"), offset.x()}, {QStringLiteral("y"), offset.y()}});
    if (const Result<Done> written = FileReplacement::write(m_filePath, QJsonDocument(places).toJson());
        !written)
        fail(written.reason());
}

} // namespace lumbra
