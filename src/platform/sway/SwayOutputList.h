#pragma once

#include "model/Result.h"
#include "platform/sway/SwayIpc.h"
#include "platform/sway/SwayOutput.h"

#include <optional>
#include <vector>

#include <QJsonDocument>

namespace lumbra {

/// The outputs sway has now, read afresh each time: its output events say only that something
/// changed, never what.
class SwayOutputList final {
public:
    SwayOutputList() = delete;

    /// The outputs in \a reply, a get_outputs answer, in sway's order; nothing when it is not one.
    /// Entries without a name are left out.
    static std::optional<std::vector<SwayOutput>> fromReply(const QJsonDocument& reply);
    /// What \a ipc lists now, or why it cannot be had.
    static Result<std::vector<SwayOutput>> read(SwayIpc& ipc);
    /// The one in \a outputs named \a name; null when there is none.
    static const SwayOutput* find(const std::vector<SwayOutput>& outputs, const QString& name);
};

} // namespace lumbra
