/*
 * Sends a command line to sway and turns the JSON answer into done or a reason, and escapes text
 * that is to go into such a line.
 */
#include "platform/sway/SwayCommand.h"

#include <QJsonArray>
#include <QJsonObject>

namespace lumbra {

Result<Done> SwayCommand::run(SwayIpc& ipc, const QString& command)
{
    const Result<QJsonDocument> reply = ipc.ask(SwayMessage::RunCommand, command.toUtf8());
    if (!reply)
        return Result<Done>::failed(reply.reason());
    // One result per command of the line; this program sends one.
    const QJsonArray results = reply.value().array();
    // A reply that is not an array ends here too, as array() then gives an empty one.
    if (results.isEmpty())
        return Result<Done>::failed(QStringLiteral("sway gave no result for “%1”").arg(command));
    for (const QJsonValue& result : results) {
        const QJsonObject object = result.toObject();
        if (!object.value(QStringLiteral("success")).toBool()) {
            const QString error = object.value(QStringLiteral("error")).toString().left(500);
            return Result<Done>::failed(error.isEmpty() ? QStringLiteral("sway refused “%1”").arg(command)
                                                        : error);
        }
    }
    return Result<Done>::done({});
}

QString SwayCommand::quoted(const QString& text)
{
    QString escaped = text;
    // Backslashes go first: a"b becomes a\"b, while the other order would double the backslash
    // just put before the quote.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

} // namespace lumbra
