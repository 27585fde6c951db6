#include "platform/MonitorPlaces.h"

#include "model/LogCategories.h"

#include <cmath>
#include <cstdlib>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace lumbra {

namespace {

// A place farther than this from the primary monitor is no layout a person made.
constexpr int farthest = 1 << 20;

std::optional<int> coordinate(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!(d >= -farthest && d <= farthest) || d != std::trunc(d))
        return std::nullopt;
    return static_cast<int>(d);
}

} // namespace

QString MonitorPlaces::stateFilePath(const QString& fileName)
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Lumbra/") + fileName;
}

MonitorPlaces::MonitorPlaces(QString filePath) : m_filePath(std::move(filePath))
{
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject places = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = places.begin(); it != places.end(); ++it) {
        const QJsonObject place = it.value().toObject();
        const std::optional<int> x = coordinate(place.value(QStringLiteral("x")));
        const std::optional<int> y = coordinate(place.value(QStringLiteral("y")));
        if (x && y)
            m_offsets[it.key()] = QPoint(*x, *y);
    }
}

std::optional<QPoint> MonitorPlaces::offsetOf(const QString& display) const
{
    const auto it = m_offsets.find(display);
    return it == m_offsets.end() ? std::nullopt : std::optional<QPoint>(it->second);
}

void MonitorPlaces::remember(const QString& display, QPoint offset)
{
    if (std::abs(offset.x()) > farthest || std::abs(offset.y()) > farthest)
        return;
    const auto [it, added] = m_offsets.try_emplace(display, offset);
    if (!added && it->second == offset)
        return;
    it->second = offset;
    write();
}

void MonitorPlaces::forget(const QString& display)
{
    if (m_offsets.erase(display) > 0)
        write();
}

void MonitorPlaces::write() const
{
    if (m_filePath.isEmpty())
        return;
    QJsonObject places;
    for (const auto& [display, offset] : m_offsets)
        places.insert(display,
                      QJsonObject{{QStringLiteral("x"), offset.x()}, {QStringLiteral("y"), offset.y()}});
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(places).toJson()) < 0 || !file.commit())
        qCWarning(lcDisplays).noquote() << QStringLiteral("The displays' places cannot be saved in %1: %2")
                                               .arg(m_filePath, file.errorString());
}

} // namespace lumbra
