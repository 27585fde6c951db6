/*
 * Asks the kernel for the credentials of a connected socket's peer and compares its user with this
 * process's.
 */
#include "platform/PeerUser.h"

#include <sys/socket.h>
#include <unistd.h>

namespace lumbra {

std::optional<uid_t> PeerUser::of(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool PeerUser::isSelf(int fd)
{
    // An empty optional never equals a user id, so a peer that cannot be read counts as someone
    // else.
    return of(fd) == ::geteuid();
}

} // namespace lumbra
