#pragma once

#include "platform/sway/SwayIpc.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

namespace lumbra {

/// Sway's IPC as a test scripts it: each request type answers with the JSON text set for it, or
/// fails when none is set; commands are recorded and answer success unless refused.
class FakeSwayIpc final : public SwayIpc {
public:
    std::map<SwayMessage, QByteArray> replies;
    /// Commands (the payload of RunCommand) that fail, with sway's words.
    std::map<QString, QString> refusedCommands;
    std::vector<QString> commands;
    /// Runs on each command before it is answered, to change what later requests find.
    std::function<void(const QString&)> onCommand;

    Result<QJsonDocument> ask(SwayMessage message, const QByteArray& payload = {}) override
    {
        if (message == SwayMessage::RunCommand) {
            const QString command = QString::fromUtf8(payload);
            commands.push_back(command);
            if (onCommand)
                onCommand(command);
            const auto refused = refusedCommands.find(command);
            if (refused != refusedCommands.end())
                return Result<QJsonDocument>::done(QJsonDocument::fromJson(
                    QStringLiteral(R"([{"success": false, "error": "%1"}])").arg(refused->second).toUtf8()));
            return Result<QJsonDocument>::done(QJsonDocument::fromJson(R"([{"success": true}])"));
        }
        const auto reply = replies.find(message);
        if (reply == replies.end())
            return Result<QJsonDocument>::failed(QStringLiteral("sway's IPC socket is gone"));
        return Result<QJsonDocument>::done(QJsonDocument::fromJson(reply->second));
    }
};

} // namespace lumbra
