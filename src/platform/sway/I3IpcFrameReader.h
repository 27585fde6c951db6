#pragma once

#include "platform/sway/I3IpcFrame.h"

#include <optional>

#include <QByteArray>

namespace lumbra {

/// Cuts the bytes read from an i3 IPC socket into messages, however they were split on the way.
class I3IpcFrameReader final {
public:
    void append(const QByteArray& bytes);
    /// The next whole message; nothing while it is still incomplete or once the stream is broken.
    std::optional<I3IpcFrame> next();
    /// True once the bytes are not i3 IPC (a wrong magic, a payload longer than maxPayload): nothing
    /// more can be read from them.
    bool broken() const { return m_broken; }

private:
    QByteArray m_pending;
    bool m_broken = false;
};

} // namespace lumbra
