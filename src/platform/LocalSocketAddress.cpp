#include "platform/LocalSocketAddress.h"

#include <algorithm>
#include <cstddef>

#include <QFile>

namespace lumbra {

std::optional<LocalSocketAddress> LocalSocketAddress::of(const QString& path)
{
    const bool abstract = path.startsWith(u'@');
    const QByteArray encoded = abstract ? path.sliced(1).toUtf8() : QFile::encodeName(path);
    LocalSocketAddress address;
    // An abstract name takes the place of the terminating NUL with its leading one.
    if (encoded.isEmpty() || encoded.contains('\0') ||
        static_cast<std::size_t>(encoded.size()) >= sizeof address.m_address.sun_path)
        return std::nullopt;
    address.m_address.sun_family = AF_UNIX;
    std::copy(encoded.begin(), encoded.end(), address.m_address.sun_path + (abstract ? 1 : 0));
    // An abstract name is exactly as long as given: the bytes after it would be part of it.
    if (abstract)
        address.m_size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + encoded.size());
    return address;
}

} // namespace lumbra
