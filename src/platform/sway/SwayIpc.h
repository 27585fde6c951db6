#pragma once

#include "model/Result.h"

#include <cstdint>

#include <QByteArray>
#include <QJsonDocument>

namespace lumbra {

/// The requests of sway's IPC (the i3 protocol) that Lumbra makes.
enum class SwayMessage : std::uint32_t {
    RunCommand = 0,
    Subscribe = 2,
    GetOutputs = 3,
    GetVersion = 7,
    GetConfig = 9,
    GetBindingState = 12,
};

/// Sway's IPC as Lumbra's sway backend asks it: one request, one JSON reply. Behind an interface so
/// that the rules built on the answers can be tried without a compositor.
class SwayIpc {
public:
    virtual ~SwayIpc() = default;

    /// The reply to \a message with \a payload, or why there is none, in words.
    virtual Result<QJsonDocument> ask(SwayMessage message, const QByteArray& payload = {}) = 0;
};

} // namespace lumbra
