#pragma once

#include "platform/sway/SwayIpc.h"

#include <optional>

#include <QJsonDocument>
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
    static std::optional<SwayVersion> ask(SwayIpc& ipc);

    /// Sway 1.8 is the first that removes an output it made (unplug): before it, every display
    /// would stay until sway ends.
    bool canUnplug() const { return major > 1 || (major == 1 && minor >= 8); }
};

} // namespace lumbra
