#include "model/SettingsStore.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace lumbra {

namespace {

using Json = nlohmann::json;

// A free name "<base><stamp>[-n]<suffix>" so that an earlier copy is never overwritten.
QString freeAsideName(const QString& base, const QString& suffix)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base + stamp + suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + stamp + QLatin1Char('-') + QString::number(n) + suffix;
    return candidate;
}

} // namespace

struct SettingsStore::Values {
    Json object = Json::object();

    const Json* find(const QString& key) const
    {
        const auto it = object.find(key.toStdString());
        return it == object.end() ? nullptr : &*it;
    }
};

SettingsStore::SettingsStore(QString filePath)
    : m_filePath(std::move(filePath)), m_values(std::make_unique<Values>())
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_unreadable = true;
        qWarning("Lumbra: cannot read %s (%s); using default settings.", qPrintable(m_filePath),
                 qPrintable(file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) {
        m_unreadable = true;
        qWarning("Lumbra: %s is not a settings file Lumbra can read; using default settings. "
                 "It is kept under a new name before any setting is saved.",
                 qPrintable(m_filePath));
        return;
    }
    m_values->object = std::move(parsed);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Lumbra/settings.json");
}

QString SettingsStore::filePath() const
{
    return m_filePath;
}

bool SettingsStore::wasUnreadable() const
{
    return m_unreadable;
}

bool SettingsStore::contains(const QString& key) const
{
    return m_values->find(key) != nullptr;
}

std::optional<QByteArray> SettingsStore::data(const QString& key) const
{
    const Json* value = m_values->find(key);
    if (!value || !value->is_object())
        return std::nullopt;
    const auto it = value->find("base64");
    if (it == value->end() || !it->is_string())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(it->get<std::string>()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

std::optional<QString> SettingsStore::text(const QString& key) const
{
    const Json* value = m_values->find(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

std::optional<bool> SettingsStore::boolean(const QString& key) const
{
    const Json* value = m_values->find(key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

bool SettingsStore::setData(const QString& key, const QByteArray& bytes)
{
    m_values->object[key.toStdString()] = Json{{"base64", bytes.toBase64().toStdString()}};
    return write();
}

bool SettingsStore::setText(const QString& key, const QString& text)
{
    m_values->object[key.toStdString()] = text.toStdString();
    return write();
}

bool SettingsStore::setBool(const QString& key, bool value)
{
    m_values->object[key.toStdString()] = value;
    return write();
}

QString SettingsStore::keepAside(const QString& key) const
{
    const Json* value = m_values->find(key);
    if (!value)
        return {};
    // Stored bytes are kept as the document they hold, so the copy can be read and mended by hand.
    const std::optional<QByteArray> bytes = data(key);
    const QByteArray contents =
        bytes ? *bytes
              : QByteArray::fromStdString(value->dump(-1, ' ', false, Json::error_handler_t::replace));
    const QString dir = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(dir))
        return {};
    const QString path =
        freeAsideName(dir + QLatin1Char('/') + key + QStringLiteral(".unreadable-"), QStringLiteral(".json"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
        return {};
    qWarning("Lumbra: the unreadable value of \"%s\" was kept as %s.", qPrintable(key), qPrintable(path));
    return path;
}

bool SettingsStore::write()
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // The unreadable file is all the user had; rename it aside once rather than overwrite it.
    if (m_unreadable && !m_movedAside) {
        if (info.exists()) {
            const QString aside = freeAsideName(m_filePath + QStringLiteral(".unreadable-"), QString());
            if (!QFile::rename(m_filePath, aside))
                return false;
            qWarning("Lumbra: the unreadable settings file was kept as %s.", qPrintable(aside));
        }
        m_movedAside = true;
    }
    const std::string text = m_values->object.dump(2, ' ', false, Json::error_handler_t::replace);
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.write("\n", 1);
    return file.commit();
}

} // namespace lumbra
