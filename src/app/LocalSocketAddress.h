#pragma once

#include <optional>
#include <sys/socket.h>
#include <sys/un.h>

#include <QString>

namespace lumbra {

// The address of a local stream socket at a file path.
class LocalSocketAddress final {
public:
    // Nothing when \a path is empty or does not fit sun_path with its terminating NUL: the kernel
    // would take a cut-off path, which names another file.
    static std::optional<LocalSocketAddress> of(const QString& path);

    const sockaddr* data() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t size() const { return sizeof m_address; }
    const char* path() const { return m_address.sun_path; }

private:
    LocalSocketAddress() = default;

    sockaddr_un m_address{};
};

} // namespace lumbra
