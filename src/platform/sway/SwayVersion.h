#pragma once

#include "platform/sway/SwayIpc.h"

#include <optional>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace lumbra {

/// The version a sway compositor gives of itself (get_version).
struct SwayVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    /// As sway writes it ("1.10.1"), for the user.
    QString text;

    /// From a get_version reply; nothing when it is not one.
    static std::optional<SwayVersion> fromReply(const QJsonDocument& reply);
    /// What \a ipc answers; nothing when it does not answer or answers something else.
    static std::optional<SwayVersion> ask(SwayIpc& ipc)
    {
        const Result<QJsonDocument> reply = ipc.ask(SwayMessage::GetVersion);
        return reply ? fromReply(reply.value()) : std::nullopt;
    }

    /// Sway 1.8 is the first that removes an output it made (unplug): before it, every display
    /// would stay until sway ends.
    bool canUnplug() const { return major > 1 || (major == 1 && minor >= 8); }
};

// Defined here, so that the backend choice can read a version in a build without the sway backend.
inline std::optional<SwayVersion> SwayVersion::fromReply(const QJsonDocument& reply)
{
    const QJsonObject object = reply.object();
    const QJsonValue major = object.value(QStringLiteral("major"));
    const QJsonValue minor = object.value(QStringLiteral("minor"));
    if (!major.isDouble() || !minor.isDouble())
        return std::nullopt;
    SwayVersion version;
    version.major = major.toInt(-1);
    version.minor = minor.toInt(-1);
    version.patch = object.value(QStringLiteral("patch")).toInt(0);
    if (version.major < 0 || version.minor < 0)
        return std::nullopt;
    version.text = object.value(QStringLiteral("human_readable")).toString();
    if (version.text.isEmpty() || version.text.size() > 64)
        version.text = QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.patch);
    return version;
}

} // namespace lumbra
