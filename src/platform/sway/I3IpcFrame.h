#pragma once

#include <cstdint>

#include <QByteArray>

namespace lumbra {

/// One message of the i3 IPC protocol that sway speaks: the magic "i3-ipc", the payload's length
/// and the message type as 32-bit numbers in this machine's byte order, then the payload (JSON).
/// Replies carry the request's type; events have the high bit of theirs set.
struct I3IpcFrame {
    static constexpr char magic[] = "i3-ipc";
    static constexpr int magicLength = 6;
    static constexpr int headerLength = magicLength + 8;
    /// The longest payload read: far more than any reply Lumbra asks for (a tree of hundreds of
    /// windows is a few hundred KB), so that a broken peer cannot make this process hold gigabytes.
    static constexpr std::uint32_t maxPayload = 64u << 20;
    static constexpr std::uint32_t eventBit = 0x80000000u;

    std::uint32_t type = 0;
    QByteArray payload;

    bool isEvent() const { return (type & eventBit) != 0; }
    friend bool operator==(const I3IpcFrame&, const I3IpcFrame&) = default;

    /// The bytes of a message of \a type with \a payload.
    static QByteArray encode(std::uint32_t type, const QByteArray& payload);
};

} // namespace lumbra
