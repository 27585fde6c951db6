#pragma once

#include <optional>
#include <sys/types.h>

namespace lumbra {

// Who is at the other end of a connected local socket, as the kernel recorded it when the
// connection was made: no peer can claim to be someone else.
class PeerUser final {
public:
    PeerUser() = delete;

    // The user id of the peer of \a fd; nothing when it cannot be read.
    static std::optional<uid_t> of(int fd);
    // Whether the peer of \a fd runs as this process's effective user.
    static bool isSelf(int fd);
};

} // namespace lumbra
