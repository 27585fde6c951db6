/*
 * Turns sway's get_version reply into numbers that can be compared and a text for the user. Major
 * and minor must be there as whole numbers that are not negative; patch and text have fallbacks.
 */
#include "platform/sway/SwayVersion.h"

#include <QJsonObject>

namespace lumbra {

std::optional<SwayVersion> SwayVersion::fromReply(const QJsonDocument& reply)
{
    const QJsonObject object = reply.object();
    const QJsonValue major = object.value(QStringLiteral("major"));
    const QJsonValue minor = object.value(QStringLiteral("minor"));
    if (!major.isDouble() || !minor.isDouble())
        return std::nullopt;
    SwayVersion version;
    // A number that is not whole, such as 1.5, gives the default -1 and is turned down below.
    version.major = major.toInt(-1);
    version.minor = minor.toInt(-1);
    version.patch = object.value(QStringLiteral("patch")).toInt(0);
    if (version.major < 0 || version.minor < 0)
        return std::nullopt;
    version.text = object.value(QStringLiteral("human_readable")).toString();
    // An empty or overlong text is replaced by one built from the numbers: 1, 10 and 1 give
    // "1.10.1".
    if (version.text.isEmpty() || version.text.size() > 64)
        version.text = QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.patch);
    return version;
}

std::optional<SwayVersion> SwayVersion::ask(SwayIpc& ipc)
{
    const Result<QJsonDocument> reply = ipc.ask(SwayMessage::GetVersion);
    return reply ? fromReply(reply.value()) : std::nullopt;
}

} // namespace lumbra
