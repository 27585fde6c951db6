/*
 * Builds one i3 IPC message in a single buffer: magic, payload length, type, payload.
 */
#include "platform/sway/I3IpcFrame.h"

#include <cstring>

namespace lumbra {

QByteArray I3IpcFrame::encode(std::uint32_t type, const QByteArray& payload)
{
    const auto length = static_cast<std::uint32_t>(payload.size());
    QByteArray bytes(magic, magicLength);
    // Both integers go in native byte order, as i3 IPC defines; the length excludes the header, so
    // an empty payload gives 0.
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
    bytes.append(payload);
    return bytes;
}

} // namespace lumbra
