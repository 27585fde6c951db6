#pragma once

#include <optional>
#include <sys/socket.h>
#include <sys/un.h>

#include <QString>

namespace lumbra {

// The address of a local stream socket: at a file path, or, for a name that begins with '@', in
// the system's abstract namespace, which has no file and so no mode: whoever listens there must
// be checked by its credentials.
class LocalSocketAddress final {
public:
    // Nothing when \a path is empty or does not fit sun_path with its terminating NUL: the kernel
    // would take a cut-off path, which names another file.
    static std::optional<LocalSocketAddress> of(const QString& path);

    const sockaddr* data() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t size() const { return m_size; }
    bool isAbstract() const { return m_address.sun_path[0] == '\0'; }
    // The file's path; empty for an abstract address.
    const char* path() const { return m_address.sun_path; }

private:
    LocalSocketAddress() = default;

    sockaddr_un m_address{};
    socklen_t m_size = sizeof m_address;
};

} // namespace lumbra
